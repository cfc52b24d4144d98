/*
 * Turns a run's stats into its outputs: FindSegments fills the per-frame judgements and the
 * cadence segments from the tally's records, and the writers then read them back to give a CSV row
 * per frame, a JSON document streamed value by value, and one text line per segment or for the
 * decode errors. Every frame goes through RecordOf, so frames past the tally's table read as an
 * empty record, and each read of judgements is checked against its size.
 */
#include "run_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>

#include "film_layouts.h"
#include "text_escapes.h"

namespace vorlith::insight {
namespace {

using Json = nlohmann::ordered_json;

// The places a summary names before it only counts the rest.
constexpr std::size_t kPlacesTold = 8;

// Which frames of a telecine segment weave two pictures: "woven at cycle
// position 2", "woven at cycle positions 2 and 3", "woven at cycle
// positions 0, 2 and 7-18", or "woven in every frame" (film shifted by a
// field).
std::string WovenText(const CadenceSegment& segment) {
  // When the woven positions fill the pattern's whole cycle, the film sits a field off and every
  // frame is woven, so no positions are listed.
  const FilmPlacement film = FilmOf(segment);
  if (static_cast<std::int64_t>(WovenPositions(film).size()) ==
      CycleFrames(FilmPatterns()[static_cast<std::size_t>(film.pattern)])) {
    return "woven in every frame";
  }
  const std::vector<std::string> runs = WovenPositionRuns(film);
  // Singular only for one run that is a single position: {"2"} gives "position 2", while {"7-18"}
  // still gives "positions 7-18".
  const bool one = runs.size() == 1 && runs[0].find('-') == std::string::npos;
  std::string text = one ? "woven at cycle position " : "woven at cycle positions ";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The last run is joined by " and ", the others by ", ": {"0", "2", "7-18"} gives "0, 2 and
    // 7-18".
    if (i > 0) text += i + 1 == runs.size() ? " and " : ", ";
    text += runs[i];
  }
  return text;
}

// A fraction with four decimals, or null without a whole.
Json Fraction(std::int64_t part, std::int64_t whole) {
  // Null rather than a division by zero; otherwise rounded to four decimals, so 1 of 3 gives
  // round(3333.33) / 10000 = 0.3333.
  if (whole <= 0) return nullptr;
  return std::round(static_cast<double>(part) * 10000.0 / static_cast<double>(whole)) / 10000.0;
}

// A signed share of `whole` as a percentage with two decimals.
std::string SignedPercent(std::int64_t part, std::int64_t whole) {
  // FormatPercent takes the magnitude and the sign is written in front: -64 of 127 gives (640000 +
  // 63) / 127 = 5039 hundredths, "-50.39".
  std::string text = part < 0 ? "-" : "";
  text += FormatPercent(std::llabs(part), whole);
  return text;
}

// The record of frame f, which the run admitted before asking for it.
const FrameRecord& RecordOf(const RunStats& stats, std::int64_t f) {
  static const FrameRecord kEmpty;
  // A frame past the tally's table reads as an empty record, so loops up to stats.frames may run
  // beyond the records.
  return f < stats.tally.records().size() ? stats.tally.records()[f] : kEmpty;
}

// Whether the input says of any frame what `known` stands for.
bool InputTells(const RunStats& stats, std::uint8_t known) {
  // Stops at the first frame carrying any of the bits; false for a run of zero frames.
  for (std::int64_t f = 0; f < stats.frames; ++f) {
    if ((RecordOf(stats, f).flags & known) != 0) return true;
  }
  return false;
}

// What the input says of its frames' fields: anything, and repeated fields.
struct InputFlags {
  bool fields = false;
  bool repeats = false;
};

// The frames of [first, last] whose flags carry `flag`, or null when the
// input says nothing of that.
Json FlagFraction(const RunStats& stats, bool told, std::int64_t first, std::int64_t last,
                  std::uint8_t flag) {
  // Null when the input never told this, so no information is kept apart from a true zero
  // fraction.
  if (!told) return nullptr;
  std::int64_t set = 0;
  for (std::int64_t f = first; f <= last; ++f) set += (RecordOf(stats, f).flags & flag) != 0;
  // With last below first (a run of zero frames gives last = -1) the whole is 0 and Fraction
  // returns null.
  return Fraction(set, last - first + 1);
}

Json FieldOrderJson(FieldOrder order) {
  switch (order) {
    case FieldOrder::kTopFirst:
      return "top";
    case FieldOrder::kBottomFirst:
      return "bottom";
    case FieldOrder::kUnknown:
      break;
  }
  return nullptr;
}

// What the flags say where they disagree with the content: "interlaced",
// or the first field they name, "top" or "bottom".
std::vector<std::string> FlagsAgainstContentWords(const CadenceSegment& segment) {
  std::vector<std::string> words;
  // Only the first field is named for kOtherOrder: the opposite of the order the content shows, so
  // a top-first segment gives "bottom".
  if (segment.flags_disagree & FlagsAgainstContent::kInterlaced) words.push_back("interlaced");
  if (segment.flags_disagree & FlagsAgainstContent::kOtherOrder) {
    words.push_back(segment.field_order == FieldOrder::kTopFirst ? "bottom" : "top");
  }
  return words;
}

Json FlagsAgainstContentJson(const CadenceSegment& segment) {
  Json words = Json::array();
  for (const std::string& word : FlagsAgainstContentWords(segment)) words.push_back(word);
  return words;
}

Json SegmentJson(const RunStats& stats, InputFlags told, const CadenceSegment& segment) {
  Json json = Json::object();
  json["first"] = segment.first;
  json["last"] = segment.last;
  json["kind"] = CadenceKindName(segment.kind);
  const std::string_view pattern = CadencePattern(segment);
  // An empty pattern becomes null rather than an empty string.
  json["pattern"] = pattern.empty() ? Json(nullptr) : Json(pattern);
  // Film offset and woven positions exist only for telecine, so other kinds leave both keys out.
  if (segment.kind == CadenceKind::kTelecine) {
    json["film_offset"] = FilmOf(segment).offset;
    json["positions"] = WovenPositions(FilmOf(segment));
  }
  json["field_order"] = FieldOrderJson(segment.field_order);
  std::int64_t measured = 0;
  std::int64_t moving = 0;
  // Bounded by the judgements as well, so frames beyond them add nothing.
  for (std::int64_t f = segment.first;
       f <= segment.last && f < static_cast<std::int64_t>(stats.judgements.size()); ++f) {
    const FrameJudgement& judgement = stats.judgements[static_cast<std::size_t>(f)];
    measured += judgement.measured;
    moving += judgement.measured && judgement.look != FrameLook::kStill;
  }
  // The fraction is over the whole segment, not only its measured frames: frames 0-9 with 4
  // measured and 2 of those moving give 0.2; null when no frame was measured.
  json["moving"] = measured > 0 ? Fraction(moving, segment.last - segment.first + 1) : nullptr;
  json["pulldown_flags"] =
      FlagFraction(stats, told.repeats, segment.first, segment.last, StreamFlags::kRepeatField);
  json["flags_against_content"] = FlagsAgainstContentJson(segment);
  const std::optional<FrameRate> rate = IvtcRate(segment, stats.ivtc);
  json["ivtc_rate"] = rate ? Json(FrameRateText(*rate)) : Json(nullptr);
  return json;
}

Json DecodeErrorsJson(const DecodeErrors& errors) {
  Json frames = Json::array();
  for (const FrameSpan& span : errors.frames) {
    frames.push_back({{"first", span.first}, {"last", span.last}});
  }
  return {{"frames_lost", errors.frames_lost},
          {"frames_damaged", errors.frames_damaged},
          {"file_errors", errors.file_errors},
          {"frames", frames}};
}

std::string SpanText(const FrameSpan& span) {
  // One frame prints alone ("120"), a range with a dash ("245-246").
  return span.first == span.last ? std::to_string(span.first)
                                 : std::to_string(span.first) + "-" + std::to_string(span.last);
}

// Writes the columns top_moved through repeated_field without their trailing comma: four empty
// evidence fields for an unmeasured frame, and an empty pair past the judgements, so every row
// keeps its column count.
void WriteEvidenceColumns(std::ostream& out, const RunStats& stats, std::int64_t f) {
  const FrameRecord& r = RecordOf(stats, f);
  if (r.measured()) {
    out << FormatPercent(r.top_moved, FrameRecord::kMovedWhole) << ','
        << FormatPercent(r.bottom_moved, FrameRecord::kMovedWhole) << ','
        << FormatPercent(r.combed, 255) << ',' << SignedPercent(r.field_order, 127) << ',';
  } else {
    out << ",,,,";
  }
  if (f < static_cast<std::int64_t>(stats.judgements.size())) {
    const FrameJudgement& judgement = stats.judgements[static_cast<std::size_t>(f)];
    out << FrameLookName(judgement.look) << ',' << (judgement.repeated_field ? 1 : 0);
  } else {
    out << ',';
  }
}

}  // namespace

// Binary search that relies on `frames` being sorted by first and not overlapping: with spans
// 120-120 and 245-246, f = 246 finds 245-246 as the last span starting at or before it and is
// marked, while f = 200 finds 120-120 and is not.
bool DecodeErrors::Marks(std::int64_t f) const {
  const auto after =
      std::upper_bound(frames.begin(), frames.end(), f,
                       [](std::int64_t n, const FrameSpan& span) { return n < span.first; });
  return after != frames.begin() && std::prev(after)->last >= f;
}

void FindSegments(RunStats& stats) {
  // Judgements come first because SegmentCadence reads them; an unknown stream rate gives an
  // unknown field rate.
  stats.judgements = JudgeFrames(stats.tally.records(), stats.frames, stats.threshold,
                                 {stats.blocks_per_frame, stats.evidence_blocks});
  const std::optional<FrameRate> rate = stats.ivtc.stream_rate;
  stats.segments =
      SegmentCadence(stats.judgements, stats.tally.records(),
                     rate ? FieldRateOf(rate->numerator, rate->denominator) : FieldRate::kUnknown);
}

std::string FormatPercent(std::int64_t blocks, std::int64_t blocks_per_frame) {
  // No block to judge prints as zero rather than dividing by zero.
  if (blocks_per_frame <= 0) return "0.00";
  // Hundredths of a percent, rounded half up; both numbers are bounded, so
  // the product cannot overflow.
  const std::int64_t per_frame = std::min(blocks_per_frame, std::int64_t{1} << 40);
  // Adding half the divisor rounds half up: 64 of 1020 gives (640000 + 510) / 1020 = 627
  // hundredths, "6.27".
  const std::int64_t hundredths = (BoundedBlocks(blocks) * 10000 + per_frame / 2) / per_frame;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}

void WriteStatsCsv(std::ostream& out, const RunStats& stats) {
  out << "frame,cycle_position,blocks,percent,top_moved,bottom_moved,moving_combed,field_order,"
         "judgement,repeated_field,woven,decode_error\n";
  const std::vector<bool> woven = WovenFrames(stats.segments, stats.judgements);
  for (std::int64_t f = 0; f < stats.frames; ++f) {
    const FrameRecord& r = RecordOf(stats, f);
    // The cycle position is always f % 5, whatever pattern the frame's segment follows.
    out << f << ',' << f % 5 << ',';
    if (r.reported()) {
      out << r.blocks << ',' << FormatPercent(r.blocks, stats.blocks_per_frame);
    } else {
      // An unreported frame leaves blocks and percent empty; this comma ends blocks and the next
      // one ends percent in both cases.
      out << ',';
    }
    out << ',';
    WriteEvidenceColumns(out, stats, f);
    const auto at = static_cast<std::size_t>(f);
    // WovenFrames may be shorter than the run, so frames beyond it print 0.
    out << ',' << (at < woven.size() && woven[at] ? 1 : 0) << ','
        << (stats.decode_errors.Marks(f) ? 1 : 0) << '\n';
  }
}

void WriteStatsJson(std::ostream& out, const RunStats& stats) {
  const ReportedFrames reported = stats.tally.Reported(stats.frames);
  // Whether any frame told its fields at all, and whether any told its repeats; each null fraction
  // below follows from these.
  const InputFlags told{InputTells(stats, StreamFlags::kKnown),
                        InputTells(stats, StreamFlags::kRepeatKnown)};
  // Each value is dumped on its own as it is written, so the whole run is never held as one JSON
  // document.
  const auto value = [](const Json& json) { return json.dump(); };
  out << "{\n  \"input\": " << value(ValidUtf8(stats.input))
      << ",\n  \"frames\": " << value(stats.frames) << ",\n  \"duration\": "
      << value(stats.duration ? Json(std::round(*stats.duration * 1000.0) / 1000.0) : Json(nullptr))
      << ",\n  \"blocks_per_frame\": " << value(stats.blocks_per_frame)
      << ",\n  \"threshold\": " << value(stats.threshold ? Json(*stats.threshold) : Json(nullptr))
      << ",\n  \"reported\": " << value(reported.total)
      << ",\n  \"by_position\": " << value(reported.by_position) << ",\n  \"reports\": [";
  // The first element follows a newline and indent, and every later one a comma first, so no
  // trailing comma is left.
  const char* separator = "\n    ";
  ForEachReportedFrame(
      stats.tally.records(), stats.frames, [&](std::int64_t frame, std::int64_t blocks) {
        out << separator << value({{"frame", frame}, {"position", frame % 5}, {"blocks", blocks}});
        separator = ",\n    ";
      });
  // A run of zero frames gives last = -1, and every flag fraction then comes out null.
  const std::int64_t last = stats.frames - 1;
  const Json flags = {
      {"interlaced", FlagFraction(stats, told.fields, 0, last, StreamFlags::kInterlaced)},
      {"top_field_first", FlagFraction(stats, told.fields, 0, last, StreamFlags::kTopFieldFirst)},
      {"repeat_field", FlagFraction(stats, told.repeats, 0, last, StreamFlags::kRepeatField)}};
  // With no reports the array closes straight after its bracket, as "[]".
  out << (reported.total == 0 ? "" : "\n  ") << "],\n  \"flags\": " << value(flags)
      << ",\n  \"decode_errors\": " << value(DecodeErrorsJson(stats.decode_errors))
      << ",\n  \"segments\": [";
  separator = "\n    ";
  for (const CadenceSegment& segment : stats.segments) {
    out << separator << value(SegmentJson(stats, told, segment));
    separator = ",\n    ";
  }
  out << (stats.segments.empty() ? "" : "\n  ") << "]\n}\n";
}

std::string DescribeDecodeErrors(const DecodeErrors& errors) {
  std::string text;
  // Zero counts are skipped and the rest are joined by ", ", singular for exactly one.
  const auto add = [&](std::int64_t count, const char* one, const char* many) {
    if (count == 0) return;
    text += text.empty() ? "" : ", ";
    text += std::to_string(count) + (count == 1 ? one : many);
  };
  add(errors.frames_lost, " frame lost to decoding errors", " frames lost to decoding errors");
  add(errors.frames_damaged, " frame decoded with errors", " frames decoded with errors");
  add(errors.file_errors, " error in the file", " errors in the file");
  // No places gives the counts alone; with zero counts as well the text is empty.
  if (errors.frames.empty()) return text;
  // "at frame" only for a single one-frame span; any range or several spans give "at frames".
  text += errors.frames.size() == 1 && errors.frames[0].first == errors.frames[0].last
              ? ", at frame "
              : ", at frames ";
  // At most kPlacesTold spans are named and the rest are counted: 10 spans give the first 8 and "
  // and 2 more places".
  for (std::size_t i = 0; i < errors.frames.size() && i < kPlacesTold; ++i) {
    text += (i == 0 ? "" : ", ") + SpanText(errors.frames[i]);
  }
  if (errors.frames.size() > kPlacesTold) {
    text += " and " + std::to_string(errors.frames.size() - kPlacesTold) + " more places";
  }
  return text;
}

std::string DescribeSegment(const CadenceSegment& segment) {
  std::string line = "frames " + std::to_string(segment.first) + "-" +
                     std::to_string(segment.last) + ": " +
                     std::string(CadenceKindName(segment.kind));
  const std::string_view pattern = CadencePattern(segment);
  if (!pattern.empty()) line += ' ' + std::string(pattern);
  if (segment.kind == CadenceKind::kTelecine) {
    line += ", " + WovenText(segment);
  }
  if (segment.field_order == FieldOrder::kTopFirst) line += ", top field first";
  if (segment.field_order == FieldOrder::kBottomFirst) line += ", bottom field first";
  // Woven frames always have a field order; say where neither the content
  // nor the flags told it, rather than leave the reader to guess.
  const bool woven =
      segment.kind == CadenceKind::kTelecine || segment.kind == CadenceKind::kInterlaced;
  // Only woven kinds get "field order unknown"; progressive, mixed and still segments say nothing
  // of field order.
  if (woven && segment.field_order == FieldOrder::kUnknown) line += ", field order unknown";
  if (segment.pulldown_by_flags) line += ", 3:2 pulldown by flags (soft telecine)";
  for (const std::string& word : FlagsAgainstContentWords(segment)) {
    // An order word reads "flagged top field first", while "interlaced" stands alone as "flagged
    // interlaced".
    line += ", flagged " + word + (word == "top" || word == "bottom" ? " field first" : "");
  }
  return line;
}

}  // namespace vorlith::insight
