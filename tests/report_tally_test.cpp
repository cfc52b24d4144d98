// The report lines a run hears, kept as one record a frame: which lines
// count, what two lines for one frame and lines for frames never asked for
// become, and that the records stay within 16 bytes a frame however many
// lines come.
#include "report_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_counter.h"

namespace vorlith::insight {
namespace {

struct TallyCase {
  const char* name;
  std::int64_t admitted;
  std::vector<std::string> lines;
  std::vector<std::int64_t> blocks;  // each admitted frame's record; -1: not reported
  std::string described;             // of all admitted frames
};

void PrintTo(const TallyCase& c, std::ostream* os) { *os << c.name; }

class ReportTallyLines : public ::testing::TestWithParam<TallyCase> {};

TEST_P(ReportTallyLines, KeepOneRecordAFrame) {
  const TallyCase& c = GetParam();
  ReportTally tally;
  tally.AdmitFrames(c.admitted);
  for (const std::string& line : c.lines) tally.Count(line);
  ASSERT_EQ(tally.records().size(), c.admitted);
  for (std::int64_t f = 0; f < c.admitted; ++f) {
    const FrameRecord& record = tally.records()[f];
    EXPECT_EQ(record.reported() ? std::int64_t{record.blocks} : -1,
              c.blocks[static_cast<std::size_t>(f)])
        << "frame " << f;
  }
  EXPECT_EQ(tally.Describe(c.admitted), c.described);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReportTallyLines,
    ::testing::Values(
        TallyCase{"report_lines_only",
                  4,
                  {"\r2 frame=2 --- Blocks=100", "some other output",
                   "\r3 frame=3 --- Blocks=81 and more", "3 frame=3 --- Blocks=81",
                   "\r0 frame=0 --- Blocks=0"},
                  {0, -1, 100, -1},
                  "2 reported (by cycle position 0:1 1:0 2:1 3:0 4:0)"},
        // Two filters reporting on one clip: the larger count, whichever
        // came first.
        TallyCase{"two_lines_for_one_frame_keep_the_larger",
                  2,
                  {"\r1 frame=1 --- Blocks=90", "\r1 frame=1 --- Blocks=400",
                   "\r1 frame=1 --- Blocks=95"},
                  {-1, 400},
                  "1 reported (by cycle position 0:0 1:1 2:0 3:0 4:0)"},
        // The position is the frame's, whatever the line states.
        TallyCase{"the_position_is_the_frame_number_modulo_5",
                  8,
                  {"\r-2 frame=7 --- Blocks=90", "\r9 frame=5 --- Blocks=90"},
                  {-1, -1, -1, -1, -1, 90, -1, 90},
                  "2 reported (by cycle position 0:1 1:0 2:1 3:0 4:0)"},
        TallyCase{"lines_for_frames_not_asked_for_are_ignored",
                  3,
                  {"\r0 frame=-5 --- Blocks=90", "\r3 frame=3 --- Blocks=90",
                   "\r0 frame=2000000000 --- Blocks=90", "\r2 frame=2 --- Blocks=90"},
                  {-1, -1, 90},
                  "1 reported (by cycle position 0:0 1:0 2:1 3:0 4:0); 3 report lines for "
                  "frames not asked for, ignored"},
        // Counts no plugin sends: below zero, and beyond what a record holds.
        TallyCase{"counts_are_bounded",
                  2,
                  {"\r0 frame=0 --- Blocks=-7", "\r1 frame=1 --- Blocks=9223372036854775807"},
                  {0, FrameRecord::kMostBlocks},
                  "2 reported (by cycle position 0:1 1:1 2:0 3:0 4:0)"}),
    [](const ::testing::TestParamInfo<TallyCase>& info) { return info.param.name; });

TEST(ReportTally, DescribesTheFramesProcessedOnly) {
  ReportTally tally;
  tally.AdmitFrames(3);
  for (const char* line : {"\r0 frame=0 --- Blocks=9", "\r2 frame=2 --- Blocks=9"}) {
    tally.Count(line);
  }
  // Frame 2 was asked for, but the run ended before it was done.
  EXPECT_EQ(tally.Describe(2), "1 reported (by cycle position 0:1 1:0 2:0 3:0 4:0)");
  EXPECT_EQ(tally.Reported(2).total, 1);
  EXPECT_EQ(tally.Reported(3).total, 2);
  // One ignored line is told as one.
  tally.Count("\r3 frame=3 --- Blocks=9");
  EXPECT_EQ(tally.Describe(3),
            "2 reported (by cycle position 0:1 1:0 2:1 3:0 4:0); 1 report line for a frame not "
            "asked for, ignored");
}

// A run of hours at th=-1 sends a line every frame: the tally holds at most
// 16 bytes a frame at any moment of it (and a block of records ahead), and
// a line for a frame far ahead holds nothing.
TEST(ReportTally, HoldsAtMost16BytesAFrame) {
  constexpr std::int64_t kFrames = 300'000;
  // A block of records ahead, and the table of the blocks.
  constexpr std::int64_t kSlack = 64 * 1024 + 4 * 1024;
  const std::int64_t before = testing::LiveBytes();
  testing::ResetPeakBytes();
  {
    ReportTally tally;
    for (std::int64_t f = 0; f < kFrames; ++f) {
      tally.AdmitFrames(f + 1);
      std::string line = "\r";
      line += std::to_string(f % 5);
      line += " frame=";
      line += std::to_string(f);
      line += " --- Blocks=";
      line += std::to_string(f % 700);
      tally.Count(line);
    }
    tally.Count("\r0 frame=2000000000 --- Blocks=1");
    const std::int64_t held = testing::LiveBytes() - before;
    EXPECT_LE(held, 16 * kFrames + kSlack);
    EXPECT_EQ(tally.Reported(kFrames).total, kFrames);
    EXPECT_EQ(tally.ignored(), 1);
  }
  EXPECT_LE(testing::PeakBytes() - before, 16 * kFrames + kSlack);
  EXPECT_EQ(testing::LiveBytes(), before);
}

}  // namespace
}  // namespace vorlith::insight
