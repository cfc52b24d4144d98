// The finder on every film pattern: judged frames, a character each, split
// into segments whose pattern and placement come from the table of
// patterns; a pattern is believed only where it has repeated long enough to
// be told from 3:2 and from the plain kinds, and the woven column marks only
// the frames its film weaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadence_patterns.h"
#include "cadence_segments.h"
#include "judged_frames.h"
#include "woven_frames.h"

namespace vorlith::insight {
namespace {

using testing::Repeat;

// Frames as testing::JudgedFrame writes them: C combed, R combed repeating
// a field, r clean repeating a field, c clean, s still, P combed with its
// first field paired across.
std::vector<FrameJudgement> Judgements(const std::string& pattern) {
  return testing::JudgedFrames(pattern);
}

std::vector<CadenceSegment> SegmentsOf(const std::vector<FrameJudgement>& judged,
                                       FieldRate rate = FieldRate::kUnknown) {
  FrameRecords records;
  records.Extend(static_cast<std::int64_t>(judged.size()));
  return SegmentCadence(judged, records, rate);
}

// Each segment as "first-last kind" and, for film, " pattern@offset".
std::string Described(const std::vector<CadenceSegment>& segments) {
  std::string text;
  for (const CadenceSegment& s : segments) {
    if (!text.empty()) text.append(", ");
    text.append(std::to_string(s.first)).append("-").append(std::to_string(s.last));
    text.append(" ").append(CadenceKindName(s.kind));
    if (s.kind == CadenceKind::kTelecine) {
      text.append(" ").append(CadencePattern(s)).append("@");
      text.append(std::to_string(FilmOf(s).offset));
    }
  }
  return text;
}

const std::string kThreeTwo = "RCrcc";
const std::string kAdvanced = "Rrccc";  // 2:3:3:2 at offset 4
const std::string kEuro = "ccccccccccccRCCCCCCCCCCCr";

TEST(FilmCadence, FindsEachPatternWhereItLasts) {
  const struct {
    const char* name;
    std::string pattern;
    std::string segments;
  } cases[] = {
      {"advanced_pulldown", Repeat(kAdvanced, 20), "0-99 telecine 2:3:3:2@4"},
      {"advanced_pulldown_other_half", Repeat("cRCCr", 20), "0-99 telecine 2:3:3:2@5"},
      {"euro_pulldown", Repeat(kEuro, 4), "0-99 telecine 2:2:2:2:2:2:2:2:2:2:2:3@0"},
      {"three_two_three_two_two", Repeat("RCrccc", 20), "0-119 telecine 3:2:3:2:2@2"},
      {"two_two_two_four", Repeat("RCCCr", 20), "0-99 telecine 2:2:2:4@9"},
      {"eight_seven", Repeat("csssc ssRrs sRrss", 30), "0-449 telecine 8:7@0"},
      // Film shifted by a field weaves every frame as interlaced video
      // does; its pairs across tell it.
      {"shifted_two_two", Repeat("PPPPP", 10), "0-49 telecine 2:2@1"},
      {"woven_without_pairs_is_video", Repeat("CCCCC", 10), "0-49 interlaced"},
      // An edit from 3:2 to 2:3:3:2: the boundary at the first frame 3:2
      // does not explain.
      {"three_two_then_advanced", Repeat(kThreeTwo, 10) + Repeat(kAdvanced, 20),
       "0-51 telecine 3:2@2, 52-149 telecine 2:3:3:2@4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Described(SegmentsOf(Judgements(c.pattern))), c.segments) << c.name;
  }
}

// A stretch that happens to fit a rarer pattern keeps the plainer answer:
// two cycles of 2:3:3:2 inside 3:2, still frames between progressive
// pictures where 6:4 and 5:5 would hold one, and a pause between interlaced
// video and progressive that euro pulldown would bridge. Where the field
// rate is not known, 5:5 is 3:2 on twos until it has lasted long enough
// for 3:2's unforeseen holds to outweigh a rarer pattern.
TEST(FilmCadence, ShortOrAmbiguousStretchesKeepThePlainerAnswer) {
  const struct {
    const char* name;
    std::string pattern;
    std::string segments;
  } cases[] = {
      {"two_cycles_of_advanced_inside_three_two",
       Repeat(kThreeTwo, 8) + Repeat(kAdvanced, 2) + Repeat(kThreeTwo, 8), "0-89 telecine 3:2@2"},
      {"progressive_with_held_pictures", Repeat("csscs", 20), "0-99 progressive"},
      {"progressive_with_a_few_still_frames", Repeat("ccccc", 6) + "sss" + Repeat("ccccc", 6),
       "0-62 progressive"},
      {"five_five_is_three_two_on_twos", Repeat("csRrs", 20), "0-99 telecine 3:2@3"},
      {"pause_between_video_and_progressive", Repeat("CCCCC", 2) + "sssss" + Repeat("ccccc", 2),
       "0-9 interlaced, 10-14 still, 15-24 progressive"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Described(SegmentsOf(Judgements(c.pattern))), c.segments) << c.name;
  }
}

// A pattern of long holds against a faster one whose pictures repeat in
// their place: the faster pattern predicts new pictures where the frames
// are still, so the slower one wins once it has lasted (8:7 over 3:2 in
// fifteen cycles), and the
// field rate tells 5:5 from 3:2 on twos, field for field the same: 10
// pictures a second at 50 fields, film on twos at 60. A freeze inside 3:2
// is a hold of the film, whatever its pattern.
TEST(FilmCadence, HeldPicturesGoToThePatternThatHoldsThem) {
  const struct {
    const char* name;
    std::string pattern;
    FieldRate rate;
    std::string segments;
  } cases[] = {
      {"eight_seven_in_fifteen_cycles", Repeat("csssc ssRrs sRrss", 15), FieldRate::kSixty,
       "0-224 telecine 8:7@0"},
      {"five_five_at_fifty_fields", Repeat("csRrs", 30), FieldRate::kFifty, "0-149 telecine 5:5@0"},
      {"three_two_on_twos_at_sixty_fields", Repeat("csRrs", 60), FieldRate::kSixty,
       "0-299 telecine 3:2@3"},
      {"freeze_inside_three_two",
       Repeat(kThreeTwo, 10) + std::string(40, 's') + Repeat(kThreeTwo, 10), FieldRate::kSixty,
       "0-139 telecine 3:2@2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Described(SegmentsOf(Judgements(c.pattern), c.rate)), c.segments) << c.name;
  }
}

// The woven column: the frames the segment's film weaves, one in five of
// 2:3:3:2, every frame of shifted 2:2.
TEST(FilmCadence, WovenColumnMarksOnlyTheFramesTheFilmWeaves) {
  const struct {
    std::string pattern;
    std::string woven;
  } cases[] = {
      {Repeat(kAdvanced, 20), Repeat("#....", 20)},
      {Repeat("PPPPP", 10), Repeat("#####", 10)},
      {Repeat(kEuro, 4), Repeat("............############.", 4)},
  };
  for (const auto& c : cases) {
    const std::vector<FrameJudgement> judged = Judgements(c.pattern);
    const std::vector<bool> woven = WovenFrames(SegmentsOf(judged), judged);
    std::string shown;
    for (std::size_t f = 0; f < woven.size(); ++f) {
      shown += woven[f] ? '#' : '.';
    }
    std::string expected;
    for (const char ch : c.woven) {
      if (ch != ' ') expected += ch;
    }
    EXPECT_EQ(shown, expected) << c.pattern;
  }
}

}  // namespace
}  // namespace vorlith::insight
