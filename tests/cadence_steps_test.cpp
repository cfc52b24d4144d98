// The steps of the cadence finder one at a time, on judged frames written a
// character each: what each state predicts of a cycle, where the cheapest
// split puts its boundaries and still stretches, and what the segments of
// a split's states say of their field order and flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cadence_patterns.h"
#include "cadence_states.h"
#include "cheapest_split.h"
#include "film_segments.h"
#include "judged_frames.h"
#include "run_records.h"
#include "segment_kinds.h"

namespace vorlith::insight {
namespace {

using namespace cadence_state;
using testing::Repeat;
using testing::ThreeTwoAt;

std::vector<FrameJudgement> Judgements(const std::string& pattern) {
  return testing::JudgedFrames(pattern);
}

std::int64_t CostOver(int state, const std::vector<FrameJudgement>& judged) {
  std::int64_t cost = EntryCost(state);
  for (std::size_t f = 0; f < judged.size(); ++f) {
    cost += FrameCost(state, static_cast<std::int64_t>(f), judged[f]);
  }
  return cost;
}

// The states that explain every frame of `pattern` for the least cost.
std::vector<int> CheapestOver(const std::string& pattern) {
  const std::vector<FrameJudgement> judged = Judgements(pattern);
  std::int64_t least = CostOver(0, judged);
  std::vector<int> cheapest;
  for (int s = 0; s < StateCount(); ++s) {
    const std::int64_t cost = CostOver(s, judged);
    if (cost < least) cheapest.clear();
    least = std::min(least, cost);
    if (cost == least) cheapest.push_back(s);
  }
  return cheapest;
}

// Each pattern has one state that explains it best, and the 3:2 cycle at
// each phase is explained by the telecine state of that phase alone,
// however it shows: both frames of the woven pair combing, one of them
// (animation on twos), or none (slow motion, where only the repeated
// fields tell it).
TEST(CadenceStates, EachPatternHasItsOwnCheapestState) {
  const struct {
    std::string pattern;
    int state;
  } cases[] = {
      {Repeat("ccccc", 4), kProgressive},      {Repeat("CCCCC", 4), kInterlacedTop},
      {Repeat("bbbbb", 4), kInterlacedBottom}, {Repeat("CtCtt", 4), kInterlacedTop},
      {Repeat("RCrcc", 4), kFirstPhase},       {Repeat("cRCrc", 4), kFirstPhase + 1},
      {Repeat("ccRCr", 4), kFirstPhase + 2},   {Repeat("rccRC", 4), kFirstPhase + 3},
      {Repeat("CrccR", 4), kFirstPhase + 4},   {Repeat("ccRsr", 4), kFirstPhase + 2},
      {Repeat("ccrcr", 4), kFirstPhase + 2},   {Repeat("CcbcR", 4), MixedState()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheapestOver(c.pattern), std::vector<int>{c.state}) << c.pattern;
  }
}

// Still frames say nothing of the cadence: every state but telecine
// explains them for nothing, so a still clip ties and the plainest state,
// progressive, goes first.
TEST(CadenceStates, StillFramesTellNothing) {
  const std::vector<int> cheapest = CheapestOver("sssss sssss");
  EXPECT_EQ(cheapest.front(), kProgressive);
  EXPECT_TRUE(std::find(cheapest.begin(), cheapest.end(), MixedState()) != cheapest.end());
}

std::string StatesText(const std::vector<std::uint8_t>& states) {
  std::string text;
  for (const std::uint8_t s : states) {
    text += s == kProgressive                         ? 'P'
            : s == kInterlacedTop                     ? 'T'
            : s == StillState()                       ? 'S'
            : s == MixedState()                       ? 'M'
            : s >= kFirstPhase && s < kFirstPhase + 5 ? static_cast<char>('0' + s - kFirstPhase)
                                                      : '?';
  }
  return text;
}

std::string SplitOf(const std::string& pattern) {
  const std::vector<FrameJudgement> judged = Judgements(pattern);
  std::vector<std::uint8_t> states = CheapestStates(judged, FieldRate::kUnknown);
  MarkStillStretches(judged, states);
  return StatesText(states);
}

// One odd frame does not leave a long segment; a lasting change does, at
// the first frame the earlier state does not explain; a still stretch is a
// segment of its own only where it is long enough and the states around it
// differ, or it is the whole clip.
TEST(CheapestSplit, ChangesStateOnlyForALastingChange) {
  const struct {
    const char* name;
    std::string pattern;
    std::string states;
  } cases[] = {
      {"one_odd_frame", Repeat("ccccc", 4) + "C" + Repeat("ccccc", 4), std::string(41, 'P')},
      {"video_after_progressive", Repeat("ccccc", 4) + Repeat("CCCCC", 4),
       std::string(20, 'P') + std::string(20, 'T')},
      {"telecine_after_an_edit", Repeat("ccRCr", 4) + "cc" + Repeat("ccRCr", 4),
       std::string(22, '2') + std::string(20, '4')},
      {"short_still_inside_video", Repeat("CCCCC", 2) + "ssss" + Repeat("CCCCC", 2),
       std::string(24, 'T')},
      {"long_still_inside_video", Repeat("CCCCC", 2) + "sssssss" + Repeat("CCCCC", 2),
       std::string(27, 'T')},
      {"long_still_between_kinds", Repeat("CCCCC", 2) + "sssss" + Repeat("ccccc", 2),
       std::string(10, 'T') + std::string(5, 'S') + std::string(10, 'P')},
      {"short_still_between_kinds", Repeat("CCCCC", 2) + "ssss" + Repeat("ccccc", 2),
       std::string(14, 'T') + std::string(10, 'P')},
      {"still_clip", "ss", "SS"},
      {"still_start", "sssss" + Repeat("CCCCC", 2), std::string(15, 'T')},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitOf(c.pattern), c.states) << c.name;
}

// Measured records of the frames of `pattern`, its combed frames leaning
// `combed_lean` and the others `clean_lean`, all flagged `flags`.
FrameRecords Records(const std::string& pattern, std::int8_t combed_lean, std::int8_t clean_lean,
                     std::uint8_t flags) {
  const std::vector<FrameJudgement> judged = Judgements(pattern);
  FrameRecords records;
  records.Extend(static_cast<std::int64_t>(judged.size()));
  for (std::int64_t f = 0; f < records.size(); ++f) {
    const bool combed = judged[static_cast<std::size_t>(f)].look == FrameLook::kCombed;
    records[f].field_order = combed ? combed_lean : clean_lean;
    records[f].flags = flags | FrameRecord::kMeasured;
  }
  return records;
}

std::vector<CadenceSegment> SegmentsOf(const std::string& pattern, const std::string& states_text,
                                       const FrameRecords& table) {
  std::vector<std::uint8_t> states;
  for (const char c : states_text) {
    states.push_back(static_cast<std::uint8_t>(c == 'T'   ? kInterlacedTop
                                               : c == 'B' ? kInterlacedBottom
                                               : c == 'P' ? kProgressive
                                                          : kFirstPhase + (c - '0')));
  }
  const std::vector<FrameJudgement> judged = Judgements(pattern);
  return SegmentsOfStates(states, judged, RunRecords(table, table.size()));
}

constexpr std::uint8_t kFlaggedTop =
    StreamFlags::kKnown | StreamFlags::kInterlaced | StreamFlags::kTopFieldFirst;
constexpr std::uint8_t kFlaggedBottom = StreamFlags::kKnown | StreamFlags::kInterlaced;

// A woven segment's field order comes from its combed frames' evidence,
// else from its clean frames that repeat no field, else from the flags;
// states that end in one answer are one segment. Where the flags of most
// frames say otherwise than the content, the segment says so.
TEST(SegmentKinds, FieldOrderFromTheEvidenceBeforeTheFlags) {
  using enum FieldOrder;
  constexpr auto kOtherOrder = FlagsAgainstContent::kOtherOrder;
  const struct {
    const char* name;
    std::string pattern;
    std::string states;
    std::int8_t combed_lean;
    std::int8_t clean_lean;
    std::uint8_t flags;
    std::vector<CadenceSegment> expected;
  } cases[] = {
      {"combed_frames_before_clean_ones_and_flags",
       "CcCcCcCcCc",
       "TTTTTTTTTT",
       -60,
       90,
       kFlaggedTop,
       {{0, 9, CadenceKind::kInterlaced, {}, kBottomFirst, false, kOtherOrder}}},
      {"clean_frames_without_combed_ones",
       "CcCcCcCcCc",
       "TTTTTTTTTT",
       0,
       40,
       kFlaggedBottom,
       {{0, 9, CadenceKind::kInterlaced, {}, kTopFirst, false, kOtherOrder}}},
      {"no_lean_takes_the_flags",
       "CCCCCCCCCC",
       "TTTTTBBBBB",
       0,
       0,
       kFlaggedBottom,
       {{0, 9, CadenceKind::kInterlaced, {}, kBottomFirst}}},
      {"nothing_tells",
       "CCCCC",
       "TTTTT",
       0,
       0,
       0,
       {{0, 4, CadenceKind::kInterlaced, {}, kUnknown}}},
      {"telecine_phase_and_order",
       "ccRCrccRCr",
       "2222222222",
       50,
       0,
       0,
       {{0, 9, CadenceKind::kTelecine, ThreeTwoAt(2), kTopFirst}}},
      {"progressive_flagged_interlaced",
       "ccccc",
       "PPPPP",
       50,
       50,
       kFlaggedTop,
       {{0, 4, CadenceKind::kProgressive, {}, kUnknown, false, FlagsAgainstContent::kInterlaced}}},
      {"woven_not_flagged_interlaced",
       "CCCCC",
       "TTTTT",
       50,
       50,
       StreamFlags::kKnown,
       {{0, 4, CadenceKind::kInterlaced, {}, kTopFirst}}},
      {"flags_agree",
       "CCCCC",
       "TTTTT",
       50,
       50,
       kFlaggedTop,
       {{0, 4, CadenceKind::kInterlaced, {}, kTopFirst}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        SegmentsOf(c.pattern, c.states, Records(c.pattern, c.combed_lean, c.clean_lean, c.flags)),
        c.expected)
        << c.name;
  }
}

// Progressive frames a quarter of whose flags repeat a field are film that
// a player telecines; fewer are not.
TEST(SegmentKinds, SoftTelecineFromAQuarterOfRepeatFlags) {
  for (const int repeating : {2, 3}) {
    FrameRecords records =
        Records(std::string(12, 'c'), 0, 0, StreamFlags::kKnown | StreamFlags::kRepeatKnown);
    for (int f = 0; f < repeating; ++f) records[f * 4].flags |= StreamFlags::kRepeatField;
    const std::vector<CadenceSegment> segments =
        SegmentsOf(std::string(12, 'c'), std::string(12, 'P'), records);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].pulldown_by_flags, repeating == 3) << repeating;
  }
}

}  // namespace
}  // namespace vorlith::insight
