#include "frame_judgement.h"

#include <algorithm>

#include "reported_combing.h"
#include "run_records.h"

namespace vorlith::insight {
namespace {

// The judgement from evidence.
constexpr std::int64_t kCutRatio = 2;
constexpr std::int64_t kCutShare = 4;  // a quarter of the blocks
constexpr std::int64_t kLeastMotion = 3;
constexpr std::int64_t kMotionPerMille = 1;
constexpr std::int64_t kRepeatRatio = 8;  // the moving field moved this many times the other
// Below this many thousandths of the blocks moved, a woven frame's combing
// may not show.
constexpr std::int64_t kFaintPerMille = 20;
// Codec noise in a still picture: at most this many frames that moved
// faintly, between at least this many still frames on either side.
constexpr std::size_t kLongestNoise = 2;
constexpr std::size_t kQuietAround = 3;
// Shares of 255 moved blocks.
constexpr int kSurelyCombedShare = 64;
constexpr int kCombedShare = 28;
constexpr int kReportedCombedShare = 8;
constexpr int kTogetherShare = 40;
// A frame pairs its fields across frames where at least this share of the
// moved blocks do, and this many times as many as pair its own.
constexpr int kAcrossShare = 28;
constexpr int kAcrossRatio = 4;
// Of 127 moved blocks: a frame's weaves lean one way when the blocks that
// tell that field first outnumber the others by this many, and tell a field
// order (as a woven frame's do) by this many more.
constexpr int kLeanShare = 16;
constexpr int kOrderedShare = 32;
// And either only where that many blocks more tell the one than the other:
// the weaves of a handful of blocks lean either way by chance.
constexpr std::int64_t kLeastOrderBlocks = 6;

// Which field the weaves of a measured frame place first, and how surely.
struct WeaveOrder {
  FieldLean lean = FieldLean::kNone;
  // Leaning as far as woven frames' weaves do.
  bool ordered = false;
};

WeaveOrder WeaveOrderOf(const FrameRecord& record, std::int64_t most, FrameGeometry geometry) {
  // The moved blocks are at least those of the field that moved most.
  const std::int64_t moved_blocks = most * geometry.evidence_blocks / FrameRecord::kMovedWhole;
  const int share = record.field_order < 0 ? -record.field_order : record.field_order;
  WeaveOrder order;
  if (share * moved_blocks < kLeastOrderBlocks * 127) return order;
  if (share >= kLeanShare) {
    order.lean = record.field_order > 0 ? FieldLean::kTopFirst : FieldLean::kBottomFirst;
  }
  order.ordered = share >= kOrderedShare;
  return order;
}

// Moving fine detail combs by the block test in progressive pictures too,
// though far less than a woven frame does: below a quarter of the moved
// blocks, a frame needs its report to be combed, or fields that do not
// belong together, or weaves that tell a field order (neither of which
// tells anything in a frame that repeats a field). The evidence alone
// counts only where enough blocks comb (`enough`): one combing block of
// four that moved is chance; and in a frame that moved faintly, only where
// its weaves tell a field order too: the share of a handful of blocks that
// comb is no verdict.
bool CombedByEvidence(const FrameRecord& record, const FrameJudgement& judgement,
                      bool reported_combed, bool enough, bool ordered) {
  if (reported_combed && record.combed >= kReportedCombedShare) return true;
  if (!enough || (judgement.faint && !ordered)) return false;
  if (record.combed >= kSurelyCombedShare) return true;
  return !judgement.repeated_field && record.combed >= kCombedShare &&
         (record.together < kTogetherShare || ordered);
}

// The frame's first field, in the order its weaves lean, was taken with
// the previous frame's second field: of the moved blocks that tell which of
// their weaves is nearest, at least kAcrossRatio times as many pair the
// fields across the frames as pair the frame's own (in interlaced video the
// two are as near in time, and tell about as often), and enough do.
bool PairsAcross(const FrameRecord& record, FieldLean lean) {
  // A lean follows the weaves that tell most, as the record's share does.
  return lean != FieldLean::kNone && record.across >= kAcrossShare &&
         record.across >= kAcrossRatio * record.together;
}

std::int64_t MostMoved(const FrameRecord& record) {
  return std::max(record.top_moved, record.bottom_moved);
}

// A frame in which at least a quarter of the blocks moved, and at least
// twice as many as in either neighbour, such as the first frame after a
// cut, was measured against another picture: of the blocks that moved, few
// comb, whatever the frame is.
bool IsCut(const RunRecords& records, std::size_t f) {
  const std::int64_t most = MostMoved(records[f]);
  const std::int64_t before = MostMoved(records[f - 1]);
  const std::int64_t after = f + 1 < records.size() ? MostMoved(records[f + 1]) : 0;
  return most * kCutShare >= FrameRecord::kMovedWhole &&
         most >= kCutRatio * std::max(before, after);
}

// The fewest blocks that tell anything of a frame, as a share of the
// evidence blocks in 65535ths (rounded as the records' shares are): a
// thousandth of the blocks, and 3 (or all of a smaller frame's). Fewer are
// a stray block of codec noise, or a small object between the rows the
// evidence samples.
std::int64_t LeastTellingShare(FrameGeometry geometry) {
  const std::int64_t blocks = std::max<std::int64_t>(geometry.evidence_blocks, 1);
  const std::int64_t least = std::min(kLeastMotion, blocks);
  return std::max((least * FrameRecord::kMovedWhole + blocks / 2) / blocks,
                  FrameRecord::kMovedWhole * kMotionPerMille / 1000);
}

FrameJudgement JudgeMeasured(const RunRecords& records, std::size_t f, bool reported_combed,
                             FrameGeometry geometry) {
  const FrameRecord& record = records[f];
  FrameJudgement judgement;
  judgement.measured = true;
  const std::int64_t most = MostMoved(record);
  const std::int64_t least = std::min(record.top_moved, record.bottom_moved);
  const std::int64_t least_telling = LeastTellingShare(geometry);
  if (most < least_telling) {
    judgement.look = FrameLook::kStill;
    return judgement;
  }
  if (IsCut(records, f)) {
    judgement.cut = true;
    judgement.look = reported_combed ? FrameLook::kCombed : FrameLook::kClean;
    return judgement;
  }
  judgement.repeated_field = least * kRepeatRatio <= most;
  judgement.faint = most * 1000 < kFaintPerMille * FrameRecord::kMovedWhole;
  // The moved blocks are at least those of the field that moved most.
  const bool enough_combed = record.combed * most >= 255 * least_telling;
  const WeaveOrder order = WeaveOrderOf(record, most, geometry);
  judgement.look =
      CombedByEvidence(record, judgement, reported_combed, enough_combed, order.ordered)
          ? FrameLook::kCombed
          : FrameLook::kClean;
  judgement.lean = order.lean;
  judgement.pairs_across =
      judgement.look == FrameLook::kCombed && PairsAcross(record, judgement.lean);
  return judgement;
}

// Where a coder starts a new group of pictures it requantises a still
// picture, and the detailed blocks of the frame or two that follow change a
// little; so do the first frames after a cut to a still picture. Those
// frames moved faintly between still stretches of at least kQuietAround
// frames (or the clip's ends, or a cut before them), and are still.
void QuietCodecNoise(const RunRecords& records, std::vector<FrameJudgement>& judgements) {
  const std::size_t frames = judgements.size();
  const auto is_still = [&](std::size_t f) { return judgements[f].look == FrameLook::kStill; };
  std::size_t still_before = 0;
  bool from_start = true;
  for (std::size_t f = 0; f < frames;) {
    if (is_still(f)) {
      ++still_before;
      ++f;
      continue;
    }
    std::size_t end = f;
    while (end < frames && !is_still(end) && judgements[end].measured && judgements[end].faint &&
           end - f < kLongestNoise) {
      ++end;
    }
    std::size_t still_after = 0;
    while (end + still_after < frames && is_still(end + still_after)) ++still_after;
    const bool after_cut = f >= 2 && judgements[f - 1].measured && IsCut(records, f - 1);
    const bool quiet_before = from_start || still_before >= kQuietAround || after_cut;
    const bool quiet_after = end + still_after == frames || still_after >= kQuietAround;
    const bool noise = end > f && (end == frames || is_still(end)) && quiet_before && quiet_after;
    for (std::size_t g = f; noise && g < end; ++g) judgements[g] = {FrameLook::kStill, false, true};
    from_start = false;
    still_before = 0;
    f = noise ? end : f + 1;
  }
}

}  // namespace

std::string_view FrameLookName(FrameLook look) {
  switch (look) {
    case FrameLook::kStill:
      return "still";
    case FrameLook::kCombed:
      return "combed";
    case FrameLook::kClean:
      break;
  }
  return "clean";
}

std::vector<FrameJudgement> JudgeFrames(const FrameRecords& table, std::int64_t frames,
                                        std::optional<int> threshold, FrameGeometry geometry) {
  const RunRecords records(table, frames);
  const std::vector<bool> reported_combed =
      CombedByReports(records, threshold, geometry.blocks_per_frame);
  std::vector<FrameJudgement> judgements(records.size());
  for (std::size_t f = 0; f < records.size(); ++f) {
    if (records[f].measured()) {
      // The first frame is never measured, so a measured one has one before it.
      judgements[f] = JudgeMeasured(records, f, reported_combed[f], geometry);
    } else {
      judgements[f].look = reported_combed[f] ? FrameLook::kCombed : FrameLook::kClean;
    }
  }
  // Nothing moved before the first frame: unless it combs, it is still
  // where the evidence was gathered, or where it is the whole clip.
  const bool evidence = records.size() > 1 && records[1].measured();
  if (!judgements.empty() && judgements[0].look == FrameLook::kClean &&
      (evidence || records.size() == 1)) {
    judgements[0].look = FrameLook::kStill;
  }
  QuietCodecNoise(records, judgements);
  return judgements;
}

}  // namespace vorlith::insight
