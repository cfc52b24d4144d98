// The cadence segments of real video: clips made with ffmpeg's lavfi
// sources and joined end to end, run through framehost with --stats and
// --plot: the segments in its summary and its stats file fall where the
// clips were joined, the CSV holds the report lines, and the plot renders.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "cadence_segments.h"
#include "film_segments.h"
#include "lavfi_clips.h"
#include "report_tally.h"
#include "run_process.h"
#include "run_stats.h"

namespace vorlith::insight {

void PrintTo(const CadenceSegment& s, std::ostream* os) { *os << DescribeSegment(s); }

}  // namespace vorlith::insight

namespace vorlith::testing {
namespace {

using insight::CadenceSegment;
constexpr auto kTelecine = insight::CadenceKind::kTelecine;
constexpr auto kInterlaced = insight::CadenceKind::kInterlaced;
constexpr auto kProgressive = insight::CadenceKind::kProgressive;
constexpr auto kTop = insight::FieldOrder::kTopFirst;
constexpr auto kBottom = insight::FieldOrder::kBottomFirst;

struct ClipCase {
  const char* name;
  std::string command;  // writes the clip to standard output
  int width, height, frames;
  std::optional<int> th;  // given to framehost, or its default left alone
  std::vector<CadenceSegment> expected;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

// testsrc2 telecined for 40 frames; the same from its 42nd telecined frame,
// so that the woven pair moves from positions 2 and 3 to 0 and 1 at frame
// 40; field-interleaved mandelbrot from frame 78; progressive testsrc2 from
// frame 108. Each join's first frame already breaks the earlier pattern.
const std::string kJoined480 = JoinedClipCommand({{Weave::kTelecine, "testsrc2", 40, 0},
                                                  {Weave::kTelecine, "testsrc2", 38, 42},
                                                  {Weave::kInterlaced, "mandelbrot", 30},
                                                  {Weave::kProgressive, "testsrc2", 30}},
                                                 "720x480");
const std::vector<CadenceSegment> kJoined480Segments = {{0, 39, kTelecine, ThreeTwoAt(2), kTop},
                                                        {40, 77, kTelecine, ThreeTwoAt(0), kTop},
                                                        {78, 107, kInterlaced, {}, kTop},
                                                        {108, 137, kProgressive}};

// mandelbrot telecined, a frame dropped after every 15th (edits after frames
// 14, 29, 44, 59 and 74). Where an edit's first frame fits both phases, the
// boundary is the first frame the new phase explains better: the edit's
// first frame where that one repeats a field as only the new phase has it
// (45, 75), else the first frame the new phase weaves (16) or leaves
// unrepeated (61).
const std::string kEdited480 = EditedTelecineCommand("mandelbrot", "720x480", 15, 90);
const std::vector<CadenceSegment> kEdited480Segments = {
    {0, 15, kTelecine, ThreeTwoAt(2), kTop},  {16, 29, kTelecine, ThreeTwoAt(1), kTop},
    {30, 44, kTelecine, ThreeTwoAt(0), kTop}, {45, 60, kTelecine, ThreeTwoAt(4), kTop},
    {61, 74, kTelecine, ThreeTwoAt(3), kTop}, {75, 89, kTelecine, ThreeTwoAt(2), kTop}};

// At 1920x1080: testsrc2 telecined, then from its 26th telecined frame
// (woven at 4 and 0 from frame 23), field-interleaved, progressive.
const std::string kJoined1080 = JoinedClipCommand({{Weave::kTelecine, "testsrc2", 23, 0},
                                                   {Weave::kTelecine, "testsrc2", 24, 26},
                                                   {Weave::kInterlaced, "testsrc2", 20},
                                                   {Weave::kProgressive, "testsrc2", 20}},
                                                  "1920x1080");
const std::vector<CadenceSegment> kJoined1080Segments = {{0, 22, kTelecine, ThreeTwoAt(2), kTop},
                                                         {23, 46, kTelecine, ThreeTwoAt(4), kTop},
                                                         {47, 66, kInterlaced, {}, kTop},
                                                         {67, 86, kProgressive}};

// testsrc2 through 2:3:3:2 pulldown, mandelbrot through 3:2 from frame 60,
// testsrc2 through euro pulldown (24 pictures in 25 frames) from frame 120.
// Each join's first two frames show one picture each, as the pattern
// before it predicts there: the boundary is the first frame it does not
// explain, the first woven frame but one of 3:2 (63), the first repeated
// field of euro pulldown (122).
const std::string kFilms480 =
    JoinedClipCommand({{Weave::kTelecine, "testsrc2", 60, 0, "2332"},
                       {Weave::kTelecine, "mandelbrot", 60},
                       {Weave::kTelecine, "testsrc2", 100, 0, "222222222223"}},
                      "720x480");
const std::vector<CadenceSegment> kFilms480Segments = {
    {0, 62, kTelecine, {insight::FilmPatternIndex("2:3:3:2"), 0}, kTop},
    {63, 121, kTelecine, ThreeTwoAt(2), kTop},
    {122, 219, kTelecine, {insight::FilmPatternIndex("2:2:2:2:2:2:2:2:2:2:2:3"), 10}, kTop}};

// Bottom field first: mandelbrot through 2:3:3:2, then testsrc2 through 3:2.
const std::string kFilmsBottom480 =
    JoinedClipCommand({{Weave::kTelecine, "mandelbrot", 60, 0, "2332", true},
                       {Weave::kTelecine, "testsrc2", 60, 0, "23", true}},
                      "720x480");
const std::vector<CadenceSegment> kFilmsBottom480Segments = {
    {0, 62, kTelecine, {insight::FilmPatternIndex("2:3:3:2"), 0}, kBottom},
    {63, 119, kTelecine, ThreeTwoAt(2), kBottom}};

// Slower film held for many fields: testsrc2 held 8 and 7 fields in turn,
// found once it has lasted (here 30 cycles of 15 frames).
const std::string kEightSeven240 =
    JoinedClipCommand({{Weave::kTelecine, "testsrc2", 450, 0, "87"}}, "352x240");
const std::vector<CadenceSegment> kEightSeven240Segments = {
    {0, 449, kTelecine, {insight::FilmPatternIndex("8:7"), 0}, kTop}};

class CadenceClips : public ::testing::TestWithParam<ClipCase> {
 protected:
  void SetUp() override {
    const std::string missing = MissingFfmpegFeature();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not available";
    char pattern[] = "/tmp/cadence_clips_test.XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string dir_;
};

// The segments of a stats file's JSON, read back.
std::vector<CadenceSegment> JsonSegments(const nlohmann::json& json) {
  std::vector<CadenceSegment> segments;
  for (const nlohmann::json& entry : json.at("segments")) {
    CadenceSegment segment{entry.at("first"), entry.at("last"), insight::CadenceKind::kMixed};
    for (const auto candidate : {kTelecine, kInterlaced, kProgressive}) {
      if (insight::CadenceKindName(candidate) == entry.at("kind")) segment.kind = candidate;
    }
    if (entry.contains("film_offset")) {
      segment.film = {insight::FilmPatternIndex(entry.at("pattern").get<std::string>()),
                      entry.at("film_offset").get<std::int64_t>()};
      EXPECT_EQ(entry.at("positions"), nlohmann::json(insight::WovenPositions(segment.film)));
    }
    if (entry.at("field_order") == "top") segment.field_order = kTop;
    if (entry.at("field_order") == "bottom") segment.field_order = kBottom;
    segments.push_back(segment);
  }
  return segments;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_P(CadenceClips, SegmentsFallWhereTheClipWasJoined) {
  const ClipCase& c = GetParam();
  const std::string ffmpeg_errors = dir_ + "/ffmpeg.err";
  std::ostringstream pipeline;
  pipeline << c.command << " 2>" << ffmpeg_errors << " | " << FRAMEHOST_PATH << " -"
           << " --stats " << dir_ << "/stats.json --plot " << dir_ << "/plot.svg";
  if (c.th) pipeline << " th=" << *c.th;
  const ProcessResult run = RunProcess({"/bin/sh", "-c", pipeline.str()});
  ASSERT_EQ(run.exit_status, 0) << run.err << FileText(ffmpeg_errors);
  EXPECT_EQ(FileText(ffmpeg_errors), "");

  // Standard error: the report lines, the summary, then one line a segment.
  std::vector<insight::FrameReport> reports;
  std::vector<std::string> segment_lines;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    if (const auto report = insight::ParseReportLine(line)) reports.push_back(*report);
    if (line.rfind("  frames ", 0) == 0) segment_lines.push_back(line.substr(2));
  }
  if (c.th == -1) {
    ASSERT_EQ(static_cast<std::int64_t>(reports.size()), c.frames)
        << "every frame is reported at th=-1";
  }
  std::vector<std::string> expected_lines;
  for (const CadenceSegment& segment : c.expected) {
    expected_lines.push_back(insight::DescribeSegment(segment));
  }
  EXPECT_EQ(segment_lines, expected_lines);

  const nlohmann::json json = nlohmann::json::parse(FileText(dir_ + "/stats.json"));
  EXPECT_EQ(JsonSegments(json), c.expected);
  EXPECT_EQ(json.at("frames"), c.frames);
  EXPECT_EQ(json.at("blocks_per_frame"), ScanGridOf(c.width, c.height).blocks);
  // The CSV: its header, then a row for every frame, with the report's
  // count where there was one, and woven where its segment predicts it.
  std::vector<std::string> counts(static_cast<std::size_t>(c.frames));
  for (const insight::FrameReport& report : reports) {
    counts[static_cast<std::size_t>(report.frame)] = std::to_string(report.blocks);
  }
  std::istringstream csv(FileText(dir_ + "/stats.csv"));
  std::string row;
  ASSERT_TRUE(std::getline(csv, row));
  EXPECT_EQ(row,
            "frame,cycle_position,blocks,percent,top_moved,bottom_moved,moving_combed,"
            "field_order,judgement,repeated_field,woven,decode_error");
  for (const CadenceSegment& segment : c.expected) {
    for (std::int64_t f = segment.first; f <= segment.last; ++f) {
      ASSERT_TRUE(std::getline(csv, row));
      EXPECT_EQ(row.substr(0, row.find(',', row.find(',', row.find(',') + 1) + 1)),
                std::to_string(f) + "," + std::to_string(f % 5) + "," +
                    counts[static_cast<std::size_t>(f)]);
      EXPECT_EQ(row.substr(row.size() - 3), insight::PredictsWoven(segment, f) ? "1,0" : "0,0")
          << row;
    }
  }
  EXPECT_FALSE(std::getline(csv, row)) << row;

  // The plot renders, where a renderer is installed (CI installs it).
  const ProcessResult rendered =
      RunProcess({"/bin/sh", "-c",
                  "! command -v rsvg-convert >/dev/null || exec rsvg-convert -o \"$1\" \"$2\"",
                  "sh", dir_ + "/plot.png", dir_ + "/plot.svg"});
  EXPECT_EQ(rendered.exit_status, 0) << rendered.err;
}

INSTANTIATE_TEST_SUITE_P(
    Clips, CadenceClips,
    ::testing::Values(
        ClipCase{"joined_480_every_frame", kJoined480, 720, 480, 138, -1, kJoined480Segments},
        ClipCase{"joined_480_default_th", kJoined480, 720, 480, 138, std::nullopt,
                 kJoined480Segments},
        ClipCase{"edits_480_every_frame", kEdited480, 720, 480, 90, -1, kEdited480Segments},
        ClipCase{"edits_480_th_150", kEdited480, 720, 480, 90, 150, kEdited480Segments},
        ClipCase{"joined_1080_default_th", kJoined1080, 1920, 1080, 87, std::nullopt,
                 kJoined1080Segments},
        ClipCase{"joined_1080_th_500", kJoined1080, 1920, 1080, 87, 500, kJoined1080Segments},
        ClipCase{"film_patterns_480", kFilms480, 720, 480, 220, std::nullopt, kFilms480Segments},
        ClipCase{"film_patterns_bottom_first_480", kFilmsBottom480, 720, 480, 120, std::nullopt,
                 kFilmsBottom480Segments},
        ClipCase{"eight_seven_240", kEightSeven240, 352, 240, 450, std::nullopt,
                 kEightSeven240Segments}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlith::testing
