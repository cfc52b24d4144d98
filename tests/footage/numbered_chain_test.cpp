// The truth of a case as make-cases.sh makes it: tiny numbered clips
// through known chains (telecine either field first, pictures held for
// two, an edit after telecine, weaving, a join, x264's soft pulldown, 2:2
// shifted by a field, 2:3:3:2 in DV, a conversion by blending, film under a
// ticker), each encoded as the cases are, give back the field pattern those
// chains are known to make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_process.h"
#include "truth_table.h"

namespace vorlith::footage {
namespace {

using testing::RunProcess;

struct ChainCase {
  const char* name;
  std::string case_file;  // without its size line
  const char* fields;     // top/bottom picture of each frame
  const char* kinds;      // t, i or p for each frame
  const char* phases;     // each telecine frame's phase, '-' for others
  const char* order;      // t, b or - for each frame
  const char* still;      // 1 where the frame is still
  bool soft = false;
  const char* film = "";  // film frames' pattern@offset, once for each run of them
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

const std::string kMpeg2Tff =
    "encode mpg -c:v mpeg2video -q:v 2 -flags +ilme+ildct -top 1 -f dvd\n";
const std::string kTelecineTff =
    "part telecine x 0 8 24000/1001 \"\" \"telecine=first_field=top:pattern=23\"\n";

const ChainCase kChains[] = {
    {"telecine_top_field_first", kTelecineTff + "finish 30000/1001 setfield=tff\n" + kMpeg2Tff,
     "0/0 1/1 1/2 2/3 3/3 4/4 5/5 5/6 6/7 7/7", "tttttttttt", "2222222222", "tttttttttt",
     "0000000000", false, "3:2@3"},
    {"telecine_bottom_field_first",
     "part telecine x 0 8 24000/1001 \"\" \"telecine=first_field=bottom:pattern=23\"\n"
     "finish 30000/1001 setfield=bff\n"
     "encode mkv -c:v libx264 -crf 10 -flags +ildct+ilme -x264-params bff=1\n",
     "0/0 1/1 2/1 3/2 3/3 4/4 5/5 6/5 7/6 7/7", "tttttttttt", "2222222222", "bbbbbbbbbb",
     "0000000000", false, "3:2@3"},
    // The phase comes from the telecine pattern, also where the held
    // picture leaves one frame of the woven pair unwoven.
    {"held_for_two_then_telecine",
     "part telecine x 0 4 12000/1001 fps=24000/1001 \"telecine=first_field=top:pattern=23\"\n"
     "finish 30000/1001 setfield=tff\n" +
         kMpeg2Tff,
     "0/0 0/0 0/1 1/1 1/1 2/2 2/2 2/3 3/3 3/3", "tttttttttt", "2222222222", "tttttttttt",
     "0100101001", false, "3:2@3"},
    // Frame 3 of the telecined clip cut: from there the woven pair sits one
    // position earlier.
    {"edit_after_telecine",
     kTelecineTff + "finish 30000/1001 \"select='not(eq(n,3))',setpts=N,setfield=tff\"\n" +
         kMpeg2Tff,
     "0/0 1/1 1/2 3/3 4/4 5/5 5/6 6/7 7/7", "ttttttttt", "222111111", "ttttttttt", "000000000",
     false, "3:2@3 3:2@5"},
    {"woven_top_field_first",
     "part interlaced x 0 8 60000/1001 \"\" tinterlace=interleave_top\n"
     "finish 30000/1001 setfield=tff\n" +
         kMpeg2Tff,
     "0/1 2/3 4/5 6/7", "iiii", "----", "tttt", "0000"},
    {"join_of_three_kinds",
     "part telecine x 0 4 24000/1001 \"\" \"telecine=first_field=top:pattern=23\"\n"
     "part interlaced x 0 4 60000/1001 \"\" tinterlace=interleave_top\n"
     "part progressive x 0 2 30000/1001 \"\" \"\"\n"
     "finish 30000/1001 setfield=tff\n" +
         kMpeg2Tff,
     "0/0 1/1 1/2 2/3 3/3 4/5 6/7 8/8 9/9", "tttttiipp", "22222----", "ttttttt--", "000000000",
     false, "3:2@3"},
    {"soft_telecine_by_x264",
     "part soft x 0 4 24000/1001 \"\" \"\"\n"
     "finish 24000/1001 \"\"\n"
     "encode_x264 mkv --crf 10 --pulldown 32 --fake-interlaced\n",
     "0/0 1/1 2/2 3/3", "pppp", "----", "----", "0000", true},
    // Each frame the second field of one picture and the first of the next.
    {"two_two_shifted_by_a_field",
     "part telecine x 0 7 25 \"\" \"phase=b,trim=start_frame=1\"\n"
     "finish 25 setfield=tff\n" +
         kMpeg2Tff,
     "0/1 1/2 2/3 3/4 4/5 5/6", "tttttt", "------", "tttttt", "000000", false, "2:2@1"},
    // DV takes its own size alone: the numbered clip is padded to it.
    {"two_three_three_two_in_dv",
     "part telecine x 0 8 24000/1001 \"\" \"telecine=first_field=bottom:pattern=2332\"\n"
     "finish 30000/1001 setfield=bff\nnumbered_at_case_size\n"
     "encode avi -c:v dvvideo -pix_fmt yuv411p -flags +ilme+ildct\n",
     "0/0 1/1 2/1 2/2 3/3 4/4 5/5 6/5 6/6 7/7", "tttttttttt", "----------", "bbbbbbbbbb",
     "0000000000", false, "2:3:3:2@0"},
    // 24 pictures a second as 60 fields, each a blend of the two nearest
    // but every fifth: the blends read as -1 (the last picture is held).
    {"blended_conversion",
     "part blended x 0 4 24000/1001 \"framerate=fps=60000/1001:scene=100\" "
     "tinterlace=interleave_top\nfinish 30000/1001 setfield=tff\n"
     "encode mkv -c:v libx264 -crf 10 -flags +ildct+ilme -x264-params tff=1\n",
     "0/-1 -1/-1 -1/2 -1/-1 3/3", "bbbbb", "-----", "ttttt", "00000"},
    // The ticker over rows 400 and below leaves the numbers above it.
    {"film_under_a_ticker",
     "part hybrid x 0 8 24000/1001 \"\" \"telecine=first_field=top:pattern=23\"\n"
     "finish 30000/1001 setfield=tff\nticker 400 top\nnumbered_at_case_size\n" +
         kMpeg2Tff,
     "0/0 1/1 1/2 2/3 3/3 4/4 5/5 5/6 6/7 7/7", "hhhhhhhhhh", "2222222222", "tttttttttt",
     "0000000000", false, "3:2@3"},
};

class NumberedChain : public ::testing::TestWithParam<ChainCase> {
 protected:
  void SetUp() override {
    if (RunProcess({"/bin/sh", "-c", "ffmpeg -version && x264 --version"}).exit_status != 0) {
      GTEST_SKIP() << "ffmpeg or x264 is not installed";
    }
    char pattern[] = "/tmp/numbered_chain_test.XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Runs make-cases.sh --numbered on a case file of `body`.
  testing::ProcessResult MakeTruth(const std::string& body) {
    std::ofstream(dir_ + "/chain.case") << "size 720x480\n" << body;
    return RunProcess({MAKE_CASES_PATH, "--truth-tool", FOOTAGE_TRUTH_PATH, "--numbered",
                       dir_ + "/chain.case", dir_ + "/out"});
  }

  std::string dir_;
};

std::string Describe(const std::vector<TruthRow>& rows, char what) {
  std::string text;
  for (const TruthRow& row : rows) {
    switch (what) {
      case 'f':
        if (!text.empty()) text += ' ';
        text += std::to_string(row.top_picture) + "/" + std::to_string(row.bottom_picture);
        break;
      case 'k':
        text += TruthKindName(row.kind)[0];
        break;
      case 'p':
        text += row.phase ? static_cast<char>('0' + *row.phase) : '-';
        break;
      case 'o':
        text += row.field_order == FieldOrder::kNone ? '-' : FieldOrderName(row.field_order)[0];
        break;
      case 's':
        text += row.still ? '1' : '0';
        break;
      case 'F': {
        if (!row.film()) break;
        const std::string film = row.pattern + "@" + std::to_string(row.film_offset.value_or(-1));
        if (!text.ends_with(film)) text += (text.empty() ? "" : " ") + film;
        break;
      }
    }
  }
  return text;
}

TEST_P(NumberedChain, GivesTheKnownFieldPattern) {
  const ChainCase& c = GetParam();
  const auto made = MakeTruth(c.case_file);
  ASSERT_EQ(made.exit_status, 0) << made.err;
  std::ifstream csv(dir_ + "/out/truth.csv");
  const std::vector<TruthRow> rows = ReadTruthCsv(csv);
  EXPECT_EQ(Describe(rows, 'f'), c.fields);
  EXPECT_EQ(Describe(rows, 'k'), c.kinds);
  EXPECT_EQ(Describe(rows, 'p'), c.phases);
  EXPECT_EQ(Describe(rows, 'o'), c.order);
  EXPECT_EQ(Describe(rows, 's'), c.still);
  EXPECT_EQ(Describe(rows, 'F'), c.film);
  for (const TruthRow& row : rows) EXPECT_EQ(row.soft_telecine, c.soft) << "frame " << row.frame;
}

INSTANTIATE_TEST_SUITE_P(Chains, NumberedChain, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain that makes something else than its case says fails, saying what,
// rather than giving a wrong truth: here woven frames declared progressive.
TEST_F(NumberedChain, RefusesFramesThatContradictTheParts) {
  const auto made = MakeTruth(
      "part progressive x 0 8 60000/1001 \"\" tinterlace=interleave_top\n"
      "finish 30000/1001 setfield=tff\n" +
      kMpeg2Tff);
  EXPECT_NE(made.exit_status, 0);
  EXPECT_NE(made.err.find("frame 0: a progressive frame weaves two pictures"), std::string::npos)
      << made.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/out/truth.csv"));
}

}  // namespace
}  // namespace vorlith::footage
