// The ffmpeg script that undoes a clip's cadence, as text: the stream it
// reads, the filters each kind of segment gets, the one branch of field
// matching for any number of segments, the frames a telecine segment keeps,
// and the rates of the results. (ffmpeg runs the script in the test
// ivtc_recipe_runs, and on the real footage in bench/ivtc_recipe.sh, the
// test ivtc_recipe.)
#include "ivtc_recipe.h"
#include "film_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vorlith::insight {
namespace {

using testing::ThreeTwoAt;

using enum CadenceKind;

constexpr FrameRate kNtsc{30000, 1001};

IvtcSettings Settings(std::optional<FrameRate> rate,
                      InterlacedRate interlaced = InterlacedRate::kField,
                      std::optional<int> stream_index = std::nullopt) {
  IvtcSettings settings;
  settings.stream_rate = rate;
  settings.interlaced = interlaced;
  settings.stream_index = stream_index;
  return settings;
}

std::string Script(const std::vector<CadenceSegment>& segments, const IvtcSettings& settings) {
  std::ostringstream script;
  WriteIvtcScript(script, segments, settings);
  return script.str();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(IvtcRecipe, TreatsEachSegmentByItsKind) {
  CadenceSegment soft{0, 9, kProgressive};
  soft.pulldown_by_flags = true;
  const struct {
    const char* name;
    CadenceSegment segment;
    IvtcSettings settings;
    std::vector<std::string> filters;  // each appears once
    std::vector<std::string> none;     // none of these appears
  } cases[] = {
      {"progressive", {0, 9, kProgressive}, Settings(kNtsc), {}, {"fieldmatch", "bwdif", "select"}},
      {"still", {0, 9, kStill}, Settings(kNtsc), {}, {"fieldmatch", "bwdif", "select"}},
      {"soft telecine", soft, Settings(kNtsc), {}, {"fieldmatch", "bwdif", "select"}},
      {"interlaced",
       {0, 9, kInterlaced, {}, FieldOrder::kTopFirst},
       Settings(kNtsc),
       {"bwdif=mode=send_field:parity=tff:deint=all", "fps=60000/1001"},
       {"fieldmatch", "select"}},
      {"interlaced, a frame a frame",
       {0, 9, kInterlaced, {}, FieldOrder::kBottomFirst},
       Settings(kNtsc, InterlacedRate::kFrame),
       {"bwdif=mode=send_frame:parity=bff:deint=all", "fps=30000/1001"},
       {"fieldmatch", "send_field", "select"}},
      {"interlaced, order unknown",
       {0, 9, kInterlaced},
       Settings(std::nullopt),
       {"bwdif=mode=send_field:parity=auto:deint=all"},
       {"fieldmatch", "setpts", "fps="}},
      {"mixed",
       {0, 9, kMixed, {}, FieldOrder::kBottomFirst},
       Settings(kNtsc),
       {"fieldmatch=order=bff", "bwdif=mode=send_frame:parity=bff:deint=interlaced",
        "fps=30000/1001"},
       {"mod(n,5)"}},
      {"telecine",
       {0, 9, kTelecine, ThreeTwoAt(2), FieldOrder::kTopFirst},
       Settings(kNtsc),
       {"fieldmatch=order=tff", "bwdif=mode=send_frame:parity=tff:deint=interlaced",
        "not(eq(mod(n,5),2))", "fps=24000/1001"},
       {"send_field"}},
      {"telecine, rate unknown",
       {0, 9, kTelecine, ThreeTwoAt(4), FieldOrder::kBottomFirst},
       Settings(std::nullopt),
       {"fieldmatch=order=bff", "not(eq(mod(n,5),4))"},
       {"setpts", "fps="}},
  };
  for (const auto& c : cases) {
    const std::string script = Script({c.segment}, c.settings);
    for (const std::string& filter : c.filters) {
      EXPECT_EQ(Count(script, filter), 1u) << c.name << ": " << filter << "\n" << script;
    }
    for (const std::string& absent : c.none) {
      EXPECT_EQ(Count(script, absent), 0u) << c.name << ": " << absent << "\n" << script;
    }
    EXPECT_EQ(script.substr(0, 5), "[0:v]") << c.name;
    EXPECT_EQ(script.substr(script.size() - 7), "[ivtc]\n") << c.name;
  }
}

// However many segments there are, each field order gets one fieldmatch
// and one bwdif of each mode, and the frames go through them once.
TEST(IvtcRecipe, OneChainForAnyNumberOfSegments) {
  std::vector<CadenceSegment> segments;
  for (std::int64_t k = 0; k < 600; ++k) {
    const CadenceKind kind = k % 3 == 0 ? kTelecine : k % 3 == 1 ? kInterlaced : kProgressive;
    segments.push_back({10 * k, 10 * k + 9, kind, ThreeTwoAt(2), FieldOrder::kTopFirst});
  }
  const std::string script = Script(segments, Settings(kNtsc));
  EXPECT_EQ(Count(script, "split=2"), 1u);
  EXPECT_EQ(Count(script, "fieldmatch"), 1u);
  EXPECT_EQ(Count(script, "interleave"), 1u);
  EXPECT_EQ(Count(script, "bwdif"), 2u);
  EXPECT_EQ(Count(script, "concat"), 0u);
  EXPECT_EQ(Count(script, "\n"), 15u) << "one filter a line";
}

TEST(IvtcRecipe, ReadsTheStreamFramehostRead) {
  const std::vector<CadenceSegment> telecine = {
      {0, 9, kTelecine, ThreeTwoAt(2), FieldOrder::kTopFirst}};
  const std::vector<CadenceSegment> progressive = {{0, 9, kProgressive}};
  EXPECT_EQ(Script(telecine, Settings(kNtsc, InterlacedRate::kField, 3)).substr(0, 13),
            "[0:3]split=2[");
  EXPECT_EQ(Script(progressive, Settings(kNtsc, InterlacedRate::kField, 1)).substr(0, 11),
            "[0:1]settb=");
  EXPECT_EQ(Script(progressive, Settings(std::nullopt, InterlacedRate::kField, 0)),
            "[0:0]null[ivtc]\n");
}

// A telecine segment keeps every frame but those on its first woven
// position, wherever it starts and however short it is.
TEST(IvtcRecipe, KeepsEveryTelecineFrameButTheFirstWovenOfEachCycle) {
  const struct {
    std::int64_t first, last;
    int woven_position;
  } cases[] = {{0, 9, 2}, {37, 81, 1}, {82, 128, 4}, {1, 3, 0},
               {3, 4, 3}, {5, 5, 0},   {6, 7, 2},    {100000, 100249, 4}};
  for (const auto& c : cases) {
    std::int64_t kept = 0;
    for (std::int64_t n = c.first; n <= c.last; ++n) kept += n % 5 != c.woven_position;
    EXPECT_EQ(IvtcFrames({c.first, c.last, kTelecine, ThreeTwoAt(c.woven_position)},
                         InterlacedRate::kField),
              kept)
        << c.first << "-" << c.last;
  }
}

// Film of every pattern, laid over the fields from several offsets: the
// cycle positions of the frames kept once the fields are matched (each
// frame then shows its first field's picture; the first frame of each
// picture is kept), how many of them a stretch keeps wherever it starts and
// ends, and the pictures' rate.
TEST(IvtcRecipe, KeepsOneFrameForEachPictureOfEveryPattern) {
  constexpr FrameRate kPal{25, 1};
  const struct {
    const char* pattern;
    std::int64_t offset;
    std::vector<std::int64_t> kept;  // cycle positions
    FrameRate stream;
    const char* rate;
  } cases[] = {
      {"3:2", 8, {0, 1, 3, 4}, kNtsc, "24000/1001"},  // woven at 2 and 3
      {"3:2", 4, {0, 1, 2, 3}, kNtsc, "24000/1001"},  // woven at 4 and 0
      {"3:2", 1, {0, 1, 2, 4}, kNtsc, "24000/1001"},
      {"2:2", 1, {0, 1}, kPal, "25/1"},  // shifted: every frame woven
      {"2:2", 0, {0, 1}, kPal, "25/1"},
      {"2:3:3:2", 0, {0, 1, 3, 4}, kNtsc, "24000/1001"},
      {"2:3:3:2", 3, {0, 1, 3, 4}, kNtsc, "24000/1001"},
      {"2:2:2:2:2:2:2:2:2:2:2:3",
       0,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
       kPal,
       "24/1"},
      {"2:2:2:2:2:2:2:2:2:2:2:3",
       7,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24},
       kPal,
       "24/1"},
      {"5:5", 0, {0, 3}, kNtsc, "12000/1001"},
      {"5:5", 1, {0, 2}, kNtsc, "12000/1001"},
      {"6:4", 0, {0, 3}, kNtsc, "12000/1001"},
      {"8:7", 0, {0, 4, 8, 12}, kNtsc, "8000/1001"},
      {"2:2:2:4", 0, {0, 1, 2, 3}, kNtsc, "24000/1001"},
      {"3:2:3:2:2", 0, {0, 2, 3, 4, 5}, FrameRate{30, 1}, "25/1"},
  };
  for (const auto& c : cases) {
    const FilmPlacement film{FilmPatternIndex(c.pattern), c.offset};
    ASSERT_GE(film.pattern, 0) << c.pattern;
    const std::int64_t cycle = CycleFrames(FilmPatterns()[std::size_t(film.pattern)]);
    const auto kept = [&](std::int64_t frame) {
      return std::count(c.kept.begin(), c.kept.end(), frame % cycle) > 0;
    };
    for (std::int64_t frame = 0; frame < 3 * cycle; ++frame) {
      EXPECT_EQ(KeepsFilmFrame(film, frame), kept(frame))
          << c.pattern << "@" << c.offset << ", " << frame;
    }
    const std::pair<std::int64_t, std::int64_t> stretches[] = {
        {0, cycle - 1}, {3, 3}, {cycle - 1, cycle + 1}, {7, 6 * cycle + 2}, {100000, 100249}};
    for (const auto& [first, last] : stretches) {
      std::int64_t count = 0;
      for (std::int64_t frame = first; frame <= last; ++frame) count += kept(frame);
      EXPECT_EQ(FilmFramesKept(film, first, last), count)
          << c.pattern << "@" << c.offset << ", " << first << "-" << last;
    }
    EXPECT_EQ(FrameRateText(FilmRate(film, c.stream)), c.rate) << c.pattern << "@" << c.offset;
  }
}

// The script drops the frames each telecine segment's film repeats, at the
// film's rate: nothing of shifted 2:2, one frame in 25 of the European
// pulldown, three in five of 5:5.
TEST(IvtcRecipe, DropsWhatEachSegmentsFilmRepeats) {
  const struct {
    const char* pattern;
    std::int64_t offset;
    FrameRate stream;
    std::vector<std::string> filters;  // each appears once
    std::vector<std::string> none;
  } cases[] = {
      {"2:2", 1, FrameRate{25, 1}, {"fieldmatch=order=tff", "fps=25/1"}, {"eq(mod(n,"}},
      {"2:2:2:2:2:2:2:2:2:2:2:3", 0, FrameRate{25, 1}, {"not(eq(mod(n,25),12))", "fps=24/1"}, {}},
      {"5:5",
       0,
       kNtsc,
       {"not(eq(mod(n,5),1)+eq(mod(n,5),2)+eq(mod(n,5),4))", "fps=12000/1001"},
       {}},
  };
  for (const auto& c : cases) {
    const FilmPlacement film{FilmPatternIndex(c.pattern), c.offset};
    std::ostringstream script;
    WriteIvtcScript(script, {{0, 99, kTelecine, film, FieldOrder::kTopFirst}}, Settings(c.stream));
    for (const std::string& filter : c.filters) {
      EXPECT_EQ(Count(script.str(), filter), 1u) << c.pattern << ": " << filter << "\n"
                                                 << script.str();
    }
    for (const std::string& absent : c.none) {
      EXPECT_EQ(Count(script.str(), absent), 0u) << c.pattern << ": " << absent << "\n"
                                                 << script.str();
    }
  }
}

TEST(IvtcRecipe, AnEmptyClipPassesThrough) {
  EXPECT_EQ(Script({}, Settings(kNtsc)), "[0:v]null[ivtc]\n");
}

TEST(IvtcRecipe, RatesOfTheResults) {
  CadenceSegment soft{0, 9, kProgressive};
  soft.pulldown_by_flags = true;
  const struct {
    CadenceSegment segment;
    IvtcSettings settings;
    std::optional<std::string> rate;
  } cases[] = {
      {{0, 9, kTelecine, ThreeTwoAt(2)}, Settings(kNtsc), "24000/1001"},
      {{0, 9, kTelecine, ThreeTwoAt(2)}, Settings(FrameRate{30, 1}), "24/1"},
      {{0, 9, kTelecine, ThreeTwoAt(2)}, Settings(FrameRate{25, 1}), "20/1"},
      {{0, 9, kInterlaced}, Settings(kNtsc), "60000/1001"},
      {{0, 9, kInterlaced}, Settings(kNtsc, InterlacedRate::kFrame), "30000/1001"},
      {{0, 9, kInterlaced}, Settings(FrameRate{50, 2}), "50/1"},
      {{0, 9, kProgressive}, Settings(FrameRate{60000, 2002}), "30000/1001"},
      {soft, Settings(FrameRate{24000, 1001}), "24000/1001"},
      {{0, 9, kMixed}, Settings(kNtsc), "30000/1001"},
      {{0, 9, kStill}, Settings(kNtsc), "30000/1001"},
      {{0, 9, kTelecine, ThreeTwoAt(2)}, Settings(std::nullopt), std::nullopt},
      {{0, 9, kProgressive}, Settings(std::nullopt), std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<FrameRate> rate = IvtcRate(c.segment, c.settings);
    EXPECT_EQ(rate ? std::optional<std::string>(FrameRateText(*rate)) : std::nullopt, c.rate)
        << CadenceKindName(c.segment.kind);
  }
}

}  // namespace
}  // namespace vorlith::insight
