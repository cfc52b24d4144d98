// The stats of a run as text: percentages,
// the CSV and JSON files, the segments' summary lines, and the escaping of
// names for JSON and XML.
#include "run_stats.h"
#include "film_segments.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "text_escapes.h"

namespace vorlith::insight {
namespace {

using testing::ThreeTwoAt;

// FormatPercent gives blocks as a share of per_frame with two decimals, rounding halves up: 400 of
// 5310 is 7.533, so "7.53"; 1 of 800 is 0.125, so "0.13"; 1 of 1600 is 0.0625, so "0.06". A
// negative count and a zero per_frame both give "0.00" instead of a negative share or a division
// by zero.
TEST(RunStats, PercentHasTwoDecimalsRoundedHalfUp) {
  const struct {
    std::int64_t blocks, per_frame;
    const char* text;
  } cases[] = {{400, 5310, "7.53"},
               {0, 5310, "0.00"},
               {5310, 5310, "100.00"},
               {1, 32160, "0.00"},
               {1, 800, "0.13"},
               {1, 1600, "0.06"},
               {-1, 800, "0.00"},
               {7, 0, "0.00"},
               {123456789, 1, "12345678900.00"},
               {std::numeric_limits<std::int64_t>::max(), 5310, "20706433668.10"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPercent(c.blocks, c.per_frame), c.text) << c.blocks << "/" << c.per_frame;
  }
}

// The decode_errors object that every run without decoding errors writes: three zero counts and an
// empty list of spans. Both JSON tests compare against it.
const nlohmann::ordered_json kNoDecodeErrors = {{"frames_lost", 0},
                                                {"frames_damaged", 0},
                                                {"file_errors", 0},
                                                {"frames", nlohmann::ordered_json::array()}};

// Twelve frames of 720x480: reports of frames 2, 3 and 9; the evidence of
// every frame but the first; the stream's flags on the first six.
RunStats SmallRun() {
  // A name with a quote, a backslash, a newline and the byte 0xFF tests the escaping. After
  // parsing, the JSON keeps the first three and holds U+FFFD in place of 0xFF.
  RunStats stats;
  stats.input = "clip \"one\"\\\n\xff.y4m";
  stats.frames = 12;
  // At 30000/1001, given with three decimals.
  stats.duration = 12 * 1001 / 30000.0;
  // The denominator of the CSV's percent column: 400 gives 7.53, 81 gives 1.53 and 5310 gives
  // 100.00.
  stats.blocks_per_frame = 5310;
  // The evidence counts below start with this same 5400, so 540 of them come out as 10.00 and 1080
  // as 20.00 in the moved columns.
  stats.evidence_blocks = 5400;
  stats.threshold = 80;
  stats.ivtc.stream_rate = FrameRate{30000, 1001};
  // Frames must be admitted before their lines are counted, because lines for frames that were
  // never admitted are ignored.
  stats.tally.AdmitFrames(stats.frames);
  // Three records result: frame 2 with 400, frame 3 with 81, frame 9 with 5310. The stray text
  // line is dropped. The JSON then shows 3 reported and by_position {0,0,1,1,1}, since 9 % 5 is 4.
  for (const char* line : {"\r2 frame=2 --- Blocks=400", "\r3 frame=3 --- Blocks=81",
                           "not a report", "\r4 frame=9 --- Blocks=5310"}) {
    stats.tally.Count(line);
  }
  // Frames 1 to 11 get identical evidence, and frames 1 to 5 are flagged interlaced. The call at
  // 719 later takes that flag away from frame 4.
  for (std::int64_t f = 1; f < 12; ++f) {
    stats.tally.KeepEvidence(f, EvidenceCounts{5400, 540, 1080, 1080, 0, 1080, 0, 540, 0, 0},
                             f < 6 ? StreamFlags::kKnown | StreamFlags::kInterlaced : 0);
  }
  // Frame 0 has flags but no evidence, so its CSV evidence columns stay empty. Its repeat flag is
  // the one frame in 12 behind the 0.0833 of top_field_first and repeat_field.
  stats.tally.KeepEvidence(0, std::nullopt,
                           StreamFlags::kKnown | StreamFlags::kTopFieldFirst |
                               StreamFlags::kRepeatKnown | StreamFlags::kRepeatField);
  // A second KeepEvidence for frame 4 replaces the first: zero counts and no flags. That leaves
  // frames 1, 2, 3 and 5 interlaced, which is 4 of 12, the JSON's 0.3333.
  stats.tally.KeepEvidence(4, EvidenceCounts{5400, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0);
  // The judgements come from the records and the evidence: the CSV shows frames 0 and 4 as still
  // and the rest as combed.
  stats.judgements =
      JudgeFrames(stats.tally.records(), stats.frames, stats.threshold, {5310, 5400});
  // A 3:2 segment at offset 4 weaves at positions 4 and 0, and bottom field first at 30000/1001 it
  // undoes to 24000/1001. The interlaced tail has no field order and is rated at the field rate,
  // 60000/1001.
  stats.segments = {{0, 8, CadenceKind::kTelecine, ThreeTwoAt(4), FieldOrder::kBottomFirst},
                    {9, 11, CadenceKind::kInterlaced}};
  return stats;
}

// Blocks and percent stay empty for unreported frames. Woven is 1 for frames 0, 4 and 5, at the
// telecine segment's positions 4 and 0, and for every frame of the interlaced segment, 9 to 11.
TEST(RunStats, CsvHasARowPerFrame) {
  std::ostringstream csv;
  WriteStatsCsv(csv, SmallRun());
  EXPECT_EQ(csv.str(),
            "frame,cycle_position,blocks,percent,top_moved,bottom_moved,moving_combed,field_order,"
            "judgement,repeated_field,woven,decode_error\n"
            "0,0,,,,,,,still,0,1,0\n"
            "1,1,,,10.00,20.00,50.20,-100.00,combed,0,0,0\n"
            "2,2,400,7.53,10.00,20.00,50.20,-100.00,combed,0,0,0\n"
            "3,3,81,1.53,10.00,20.00,50.20,-100.00,combed,0,0,0\n"
            "4,4,,,0.00,0.00,0.00,0.00,still,0,1,0\n"
            "5,0,,,10.00,20.00,50.20,-100.00,combed,0,1,0\n"
            "6,1,,,10.00,20.00,50.20,-100.00,combed,0,0,0\n"
            "7,2,,,10.00,20.00,50.20,-100.00,combed,0,0,0\n"
            "8,3,,,10.00,20.00,50.20,-100.00,combed,0,0,0\n"
            "9,4,5310,100.00,10.00,20.00,50.20,-100.00,combed,0,1,0\n"
            "10,0,,,10.00,20.00,50.20,-100.00,combed,0,1,0\n"
            "11,1,,,10.00,20.00,50.20,-100.00,combed,0,1,0\n");
}

// Per segment, moving counts the frames with evidence of motion: frames 0 and 4 have none, so 7 of
// 9 is 0.7778. Pulldown_flags is frame 0's repeat flag, 1 of 9. A bottom-first segment that
// disagrees on order lists "top".
TEST(RunStats, JsonHoldsTheRunItsFlagsAndItsSegments) {
  RunStats stats = SmallRun();
  stats.segments[0].flags_disagree = FlagsAgainstContent::kOtherOrder;
  std::ostringstream json;
  WriteStatsJson(json, stats);
  const nlohmann::ordered_json expected = {
      {"input", "clip \"one\"\\\n\xEF\xBF\xBD.y4m"},
      {"frames", 12},
      {"duration", 0.4},
      {"blocks_per_frame", 5310},
      {"threshold", 80},
      {"reported", 3},
      {"by_position", {0, 0, 1, 1, 1}},
      {"reports",
       {{{"frame", 2}, {"position", 2}, {"blocks", 400}},
        {{"frame", 3}, {"position", 3}, {"blocks", 81}},
        {{"frame", 9}, {"position", 4}, {"blocks", 5310}}}},
      {"flags", {{"interlaced", 0.3333}, {"top_field_first", 0.0833}, {"repeat_field", 0.0833}}},
      {"decode_errors", kNoDecodeErrors},
      {"segments",
       {{{"first", 0},
         {"last", 8},
         {"kind", "telecine"},
         {"pattern", "3:2"},
         {"film_offset", 4},
         {"positions", {4, 0}},
         {"field_order", "bottom"},
         {"moving", 0.7778},
         {"pulldown_flags", 0.1111},
         {"flags_against_content", {"top"}},
         {"ivtc_rate", "24000/1001"}},
        {{"first", 9},
         {"last", 11},
         {"kind", "interlaced"},
         {"pattern", nullptr},
         {"field_order", nullptr},
         {"moving", 1.0},
         {"pulldown_flags", 0.0},
         {"flags_against_content", nlohmann::ordered_json::array()},
         {"ivtc_rate", "60000/1001"}}}}};
  EXPECT_EQ(nlohmann::ordered_json::parse(json.str()), expected) << json.str();
}

// A run with no duration, no threshold, no flags and no rate writes null for each of them, not
// zero. Only blocks_per_frame keeps its default of 0.
TEST(RunStats, JsonOfARunWithoutReportsThresholdOrFlags) {
  RunStats stats;
  stats.input = "stdin";
  stats.frames = 2;
  stats.tally.AdmitFrames(2);
  stats.judgements.resize(2);
  stats.segments = {{0, 1, CadenceKind::kProgressive}};
  std::ostringstream json;
  WriteStatsJson(json, stats);
  const nlohmann::ordered_json expected = {
      {"input", "stdin"},
      {"frames", 2},
      {"duration", nullptr},
      {"blocks_per_frame", 0},
      {"threshold", nullptr},
      {"reported", 0},
      {"by_position", {0, 0, 0, 0, 0}},
      {"reports", nlohmann::ordered_json::array()},
      {"flags", {{"interlaced", nullptr}, {"top_field_first", nullptr}, {"repeat_field", nullptr}}},
      {"decode_errors", kNoDecodeErrors},
      {"segments",
       {{{"first", 0},
         {"last", 1},
         {"kind", "progressive"},
         {"pattern", nullptr},
         {"field_order", nullptr},
         {"moving", nullptr},
         {"pulldown_flags", nullptr},
         {"flags_against_content", nlohmann::ordered_json::array()},
         {"ivtc_rate", nullptr}}}}};
  EXPECT_EQ(nlohmann::ordered_json::parse(json.str()), expected) << json.str();
}

// A stream that states only its field order (a decoded file's, or a y4m
// header's) says nothing of repeated fields.
TEST(RunStats, JsonOfAFieldOrderAlone) {
  // Without kTopFieldFirst the top_field_first share is 0.0. Without kRepeatKnown both
  // repeat_field and the segment's pulldown_flags are null.
  RunStats stats;
  stats.frames = 4;
  stats.tally.AdmitFrames(4);
  for (std::int64_t f = 0; f < 4; ++f) {
    stats.tally.KeepEvidence(f, std::nullopt, StreamFlags::kKnown | StreamFlags::kInterlaced);
  }
  stats.judgements.resize(4);
  stats.segments = {{0, 3, CadenceKind::kInterlaced, {}, FieldOrder::kBottomFirst}};
  std::ostringstream json;
  WriteStatsJson(json, stats);
  const nlohmann::json parsed = nlohmann::json::parse(json.str());
  EXPECT_EQ(
      parsed.at("flags"),
      nlohmann::json({{"interlaced", 1.0}, {"top_field_first", 0.0}, {"repeat_field", nullptr}}));
  EXPECT_EQ(parsed.at("segments").at(0).at("pulldown_flags"), nullptr);
  EXPECT_EQ(parsed.at("segments").at(0).at("field_order"), "bottom");
}

// Where decoding errors fell: the CSV marks those frames, edges included,
// and the JSON lists the spans with the counts.
TEST(RunStats, DecodeErrorsAreMarkedWhereTheyFell) {
  // The last character of each CSV row is the decode_error column. The spans 0, 4-6 and 11 mark
  // those frames and no others, the spans' first and last frames included.
  RunStats stats = SmallRun();
  stats.decode_errors = {1, 2, 1, {{0, 0}, {4, 6}, {11, 11}}};
  std::ostringstream csv;
  WriteStatsCsv(csv, stats);
  std::istringstream rows(csv.str());
  std::string row;
  std::getline(rows, row);
  std::string marked;
  while (std::getline(rows, row)) marked += row.back();
  EXPECT_EQ(marked, "100011100001");

  std::ostringstream json;
  WriteStatsJson(json, stats);
  EXPECT_EQ(nlohmann::ordered_json::parse(json.str()).at("decode_errors"),
            nlohmann::ordered_json({{"frames_lost", 1},
                                    {"frames_damaged", 2},
                                    {"file_errors", 1},
                                    {"frames",
                                     {{{"first", 0}, {"last", 0}},
                                      {{"first", 4}, {"last", 6}},
                                      {{"first", 11}, {"last", 11}}}}}))
      << json.str();
}

// Counts of zero are left out of the line, and each count takes its singular or plural form. A
// one-frame span reads "frame N", a longer one "frames A-B". Past eight spans, the rest are summed
// as "and N more places".
TEST(RunStats, DecodeErrorLines) {
  std::vector<FrameSpan> many;
  for (std::int64_t f = 0; f < 30; f += 3) many.push_back({f, f});
  const struct {
    DecodeErrors errors;
    const char* line;
  } cases[] = {
      {{0, 1, 0, {{120, 120}}}, "1 frame decoded with errors, at frame 120"},
      {{2, 3, 1, {{7, 7}, {245, 247}}},
       "2 frames lost to decoding errors, 3 frames decoded with errors, 1 error in the file, at "
       "frames 7, 245-247"},
      {{0, 0, 2, {{39, 39}}}, "2 errors in the file, at frame 39"},
      {{1, 0, 0, {{3, 4}}}, "1 frame lost to decoding errors, at frames 3-4"},
      {{0, 10, 0, many},
       "10 frames decoded with errors, at frames 0, 3, 6, 9, 12, 15, 18, 21 and 2 more places"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeDecodeErrors(c.errors), c.line);
}

// Each line names the woven cycle positions from the film's offset. 3:2 at offset 2 weaves at 2
// and 3, at offset 4 at 4 and 0. A run of consecutive positions is shown as a range, as with 7-18.
// Shifted 2:2 is woven in every frame.
TEST(RunStats, SegmentLines) {
  using enum CadenceKind;
  const struct {
    CadenceSegment segment;
    const char* line;
  } cases[] = {
      {{0, 299, kTelecine, ThreeTwoAt(2)},
       "frames 0-299: telecine 3:2, woven at cycle positions 2 and 3, field order unknown"},
      {{0, 336, kTelecine, ThreeTwoAt(2), FieldOrder::kTopFirst},
       "frames 0-336: telecine 3:2, woven at cycle positions 2 and 3, top field first"},
      {{300, 449, kTelecine, ThreeTwoAt(4), FieldOrder::kBottomFirst},
       "frames 300-449: telecine 3:2, woven at cycle positions 4 and 0, bottom field first"},
      {{0, 99, kTelecine, {FilmPatternIndex("2:3:3:2"), 4}, FieldOrder::kTopFirst},
       "frames 0-99: telecine 2:3:3:2, woven at cycle position 0, top field first"},
      {{0, 99, kTelecine, {FilmPatternIndex("8:7"), 0}, FieldOrder::kTopFirst},
       "frames 0-99: telecine 8:7, woven at cycle positions 7 and 11, top field first"},
      {{0, 99, kTelecine, {FilmPatternIndex("2:2:2:2:2:2:2:2:2:2:2:3"), 10}},
       "frames 0-99: telecine 2:2:2:2:2:2:2:2:2:2:2:3, woven at cycle positions 7-18, field order "
       "unknown"},
      {{0, 99, kTelecine, {FilmPatternIndex("2:2"), 1}, FieldOrder::kBottomFirst},
       "frames 0-99: telecine 2:2, woven in every frame, bottom field first"},
      {{450, 450, kInterlaced}, "frames 450-450: interlaced, field order unknown"},
      {{450, 599, kInterlaced, {}, FieldOrder::kBottomFirst},
       "frames 450-599: interlaced, bottom field first"},
      {{600, 600, kProgressive}, "frames 600-600: progressive"},
      {{0, 269, kProgressive, {}, FieldOrder::kUnknown, true},
       "frames 0-269: progressive, 3:2 pulldown by flags (soft telecine)"},
      {{601, 700, kMixed}, "frames 601-700: mixed"},
      {{240, 280, kStill}, "frames 240-280: still"},
      {{0, 99, kInterlaced, {}, FieldOrder::kTopFirst, false, FlagsAgainstContent::kOtherOrder},
       "frames 0-99: interlaced, top field first, flagged bottom field first"},
      {{0, 99, kTelecine, ThreeTwoAt(1), FieldOrder::kBottomFirst, false,
        FlagsAgainstContent::kOtherOrder},
       "frames 0-99: telecine 3:2, woven at cycle positions 1 and 2, bottom field first, flagged "
       "top field first"},
      {{0, 99, kProgressive, {}, FieldOrder::kUnknown, false, FlagsAgainstContent::kInterlaced},
       "frames 0-99: progressive, flagged interlaced"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeSegment(c.segment), c.line);
}

// ValidUtf8 keeps valid sequences, including four-byte ones. Each byte of an invalid sequence
// becomes one U+FFFD: two for the overlong form, three for the surrogate, four past U+10FFFF, one
// for the cut-off lead byte.
TEST(TextEscapes, KeepUtf8AndReplaceWhatIsNot) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    std::string in, out;
  } cases[] = {{"plain", "plain"},
               {"caf\xC3\xA9 \xF0\x9F\x8E\x9E", "caf\xC3\xA9 \xF0\x9F\x8E\x9E"},
               {"cut \xC3", "cut " + r},
               {"\xC0\xAF", r + r},                  // overlong
               {"\xED\xA0\x80", r + r + r},          // surrogate
               {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
               {"\x80 \xFF", r + " " + r}};
  for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
}

// XmlText escapes the five XML special characters and keeps the tab. The control byte 0x01 becomes
// U+FFFD.
TEST(TextEscapes, XmlEscapesItsOwnCharacters) {
  EXPECT_EQ(XmlText("<a & 'b'>\"\t\x01"), "&lt;a &amp; &apos;b&apos;&gt;&quot;\t\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vorlith::insight
