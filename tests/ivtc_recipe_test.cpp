// The ffmpeg script that undoes a clip's cadence, as text: each segment cut
// out by its frames and treated by its kind, the frames a telecine segment
// keeps, the time that a segment of one frame or none leaves to the next,
// and the rates of the results. (ffmpeg runs the scripts framehost writes
// for the real footage in bench/ivtc_recipe.sh, the test ivtc_recipe.)
#include "ivtc_recipe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vorlith::insight {
namespace {

using enum CadenceKind;

constexpr FrameRate kNtsc{30000, 1001};

std::vector<std::string> ScriptLines(const std::vector<CadenceSegment>& segments,
                                     const IvtcSettings& settings) {
  std::ostringstream script;
  WriteIvtcScript(script, segments, settings);
  std::vector<std::string> lines;
  std::istringstream in(script.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(IvtcRecipe, TreatsEachSegmentByItsKind) {
  CadenceSegment soft{0, 9, kProgressive};
  soft.pulldown_by_flags = true;
  const std::string cut = "[s0]trim=start_frame=0:end_frame=10,setpts=PTS-STARTPTS";
  const std::string matched_bff =
      ",fieldmatch=order=bff:combmatch=full,bwdif=mode=send_frame:parity=bff:deint=interlaced";
  const struct {
    const char* name;
    CadenceSegment segment;
    IvtcSettings settings;
    std::string treatment;
  } cases[] = {
      {"progressive", {0, 9, kProgressive}, {kNtsc}, ""},
      {"still", {0, 9, kStill}, {kNtsc}, ""},
      {"soft telecine", soft, {kNtsc}, ""},
      {"interlaced",
       {0, 9, kInterlaced, 0, FieldOrder::kTopFirst},
       {kNtsc},
       ",bwdif=mode=send_field:parity=tff:deint=all,setpts='(0+N*10/20)*1001/30000/TB'"},
      {"interlaced, a frame a frame",
       {0, 9, kInterlaced, 0, FieldOrder::kBottomFirst},
       {kNtsc, InterlacedRate::kFrame},
       ",bwdif=mode=send_frame:parity=bff:deint=all"},
      {"interlaced, order unknown",
       {0, 9, kInterlaced},
       {std::nullopt},
       ",bwdif=mode=send_field:parity=auto:deint=all"},
      {"mixed", {0, 9, kMixed, 0, FieldOrder::kBottomFirst}, {kNtsc}, matched_bff},
      // Frames 2 and 7 repeat a film frame; the eight left span ten frames.
      {"telecine",
       {0, 9, kTelecine, 2, FieldOrder::kTopFirst},
       {kNtsc},
       ",fieldmatch=order=tff:combmatch=full,bwdif=mode=send_frame:parity=tff:deint=interlaced,"
       "select='gt(mod(n+3,5),0)',setpts='(0+N*10/8)*1001/30000/TB'"},
      {"telecine, rate unknown",
       {0, 9, kTelecine, 4, FieldOrder::kBottomFirst},
       {std::nullopt},
       matched_bff + ",select='gt(mod(n+1,5),0)'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptLines({c.segment}, c.settings),
              (std::vector<std::string>{"[0:v]split=1[s0];", cut + c.treatment + "[v0];",
                                        "[v0]concat=n=1:v=1:a=0[ivtc]"}))
        << c.name;
  }
}

TEST(IvtcRecipe, CutsEverySegmentOutByItsFramesAndJoinsThemInOrder) {
  const std::vector<std::string> lines =
      ScriptLines({{0, 99, kTelecine, 2, FieldOrder::kTopFirst},
                   {100, 159, kInterlaced, 0, FieldOrder::kTopFirst},
                   {160, 219, kProgressive}},
                  {kNtsc});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "[0:v]split=3[s0][s1][s2];");
  const std::string starts[] = {"[s0]trim=start_frame=0:end_frame=100,setpts=PTS-STARTPTS,",
                                "[s1]trim=start_frame=100:end_frame=160,setpts=PTS-STARTPTS,",
                                "[s2]trim=start_frame=160:end_frame=220,setpts=PTS-STARTPTS[v2];"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[k + 1].substr(0, starts[k].size()), starts[k]);
    EXPECT_EQ(lines[k + 1].substr(lines[k + 1].size() - 5), "[v" + std::to_string(k) + "];");
  }
  EXPECT_EQ(lines[4], "[v0][v1][v2]concat=n=3:v=1:a=0[ivtc]");
}

// The select of a telecine segment, run as ffmpeg runs it, keeps every
// frame but those on the segment's first woven position, wherever the
// segment starts and however short it is; the film frames are spread
// over the segment's frames.
TEST(IvtcRecipe, KeepsEveryTelecineFrameButTheFirstWovenOfEachCycle) {
  const struct {
    std::int64_t first, last;
    int woven_position;
  } cases[] = {{0, 9, 2}, {37, 81, 1}, {82, 128, 4}, {1, 3, 0},
               {3, 4, 3}, {5, 5, 0},   {6, 7, 2},    {100000, 100249, 4}};
  for (const auto& c : cases) {
    const CadenceSegment segment{c.first, c.last, kTelecine, c.woven_position};
    const std::string line = ScriptLines({segment}, {kNtsc})[1];
    const std::size_t select = line.find("select='");
    ASSERT_NE(select, std::string::npos) << line;
    long long lag = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + select, "select='gt(mod(n+%lld,5),0)'", &lag), 1) << line;
    std::int64_t kept = 0;
    for (std::int64_t n = 0; n <= c.last - c.first; ++n) {
      const bool keeps = (n + lag) % 5 > 0;
      EXPECT_EQ(keeps, (c.first + n) % 5 != c.woven_position) << line << " frame " << c.first + n;
      kept += keeps;
    }
    EXPECT_EQ(IvtcFrames(segment, InterlacedRate::kField), kept) << line;
    const std::size_t spread = line.find("setpts='");
    if (kept == 0) {
      EXPECT_EQ(spread, std::string::npos) << line;
      continue;
    }
    ASSERT_NE(spread, std::string::npos) << line;
    long long span = 0, films = 0;
    char rest[32] = "";
    ASSERT_EQ(
        std::sscanf(line.c_str() + spread, "setpts='(0+N*%lld/%lld)%31s", &span, &films, rest), 3)
        << line;
    EXPECT_EQ(span, c.last - c.first + 1) << line;
    EXPECT_EQ(films, kept) << line;
    EXPECT_STREQ(rest, "*1001/30000/TB'[v0];") << line;
  }
}

// concat ends a segment that gives one frame at that frame, and one that
// gives none where it began: the next segment's times then count from the
// first frame whose time was left out.
TEST(IvtcRecipe, CountsTheTimeASegmentOfOneFrameOrNoneLeavesOut) {
  const std::vector<std::string> lines =
      ScriptLines({{0, 9, kProgressive},
                   {10, 10, kProgressive},                         // one frame
                   {11, 12, kTelecine, 1, FieldOrder::kTopFirst},  // 11 repeats: one film frame
                   {13, 13, kTelecine, 3, FieldOrder::kTopFirst},  // it repeats: none
                   {14, 14, kInterlaced, 0, FieldOrder::kTopFirst},
                   {15, 20, kStill}},
                  {kNtsc});
  ASSERT_EQ(lines.size(), 8u);
  const std::string cuts[] = {
      "[s0]trim=start_frame=0:end_frame=10,setpts=PTS-STARTPTS[v0];",
      "[s1]trim=start_frame=10:end_frame=11,setpts=PTS-STARTPTS[v1];",
      "[s2]trim=start_frame=10:end_frame=13,setpts=PTS-STARTPTS,trim=start_frame=1,",
      "[s3]trim=start_frame=11:end_frame=14,setpts=PTS-STARTPTS,trim=start_frame=2,",
      "[s4]trim=start_frame=11:end_frame=15,setpts=PTS-STARTPTS,trim=start_frame=3,",
      // Two fields of one frame are two frames: concat ends it right.
      "[s5]trim=start_frame=15:end_frame=21,setpts=PTS-STARTPTS[v5];"};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(lines[k + 1].substr(0, cuts[k].size()), cuts[k]) << lines[k + 1];
  }
  // The one film frame starts one frame late in its segment's times; the
  // two fields of the one interlaced frame three frames late, half a frame
  // apart.
  EXPECT_NE(lines[3].find("setpts='(1+N*2/1)*1001/30000/TB'"), std::string::npos) << lines[3];
  EXPECT_NE(lines[5].find("setpts='(3+N*1/2)*1001/30000/TB'"), std::string::npos) << lines[5];
}

TEST(IvtcRecipe, AnEmptyClipPassesThrough) {
  EXPECT_EQ(ScriptLines({}, {kNtsc}), std::vector<std::string>{"[0:v]null[ivtc]"});
}

TEST(IvtcRecipe, RatesOfTheResults) {
  CadenceSegment soft{0, 9, kProgressive};
  soft.pulldown_by_flags = true;
  const struct {
    CadenceSegment segment;
    IvtcSettings settings;
    std::optional<std::string> rate;
  } cases[] = {
      {{0, 9, kTelecine, 2}, {kNtsc}, "24000/1001"},
      {{0, 9, kTelecine, 2}, {FrameRate{30, 1}}, "24/1"},
      {{0, 9, kTelecine, 2}, {FrameRate{25, 1}}, "20/1"},
      {{0, 9, kInterlaced}, {kNtsc}, "60000/1001"},
      {{0, 9, kInterlaced}, {kNtsc, InterlacedRate::kFrame}, "30000/1001"},
      {{0, 9, kInterlaced}, {FrameRate{50, 2}}, "50/1"},
      {{0, 9, kProgressive}, {FrameRate{60000, 2002}}, "30000/1001"},
      {soft, {FrameRate{24000, 1001}}, "24000/1001"},
      {{0, 9, kMixed}, {kNtsc}, "30000/1001"},
      {{0, 9, kStill}, {kNtsc}, "30000/1001"},
      {{0, 9, kTelecine, 2}, {std::nullopt}, std::nullopt},
      {{0, 9, kProgressive}, {std::nullopt}, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<FrameRate> rate = IvtcRate(c.segment, c.settings);
    EXPECT_EQ(rate ? std::optional<std::string>(FrameRateText(*rate)) : std::nullopt, c.rate)
        << CadenceKindName(c.segment.kind);
  }
}

}  // namespace
}  // namespace vorlith::insight
