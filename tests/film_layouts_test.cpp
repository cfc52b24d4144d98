// The film layouts the finder chooses from, generated from the table of
// patterns: what each predicts of the frames of its cycle, which placements
// are one layout, and the order that puts 3:2's phases first.
#include "film_layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadence_states.h"

namespace vorlith::insight {
namespace {

// A cycle's predictions a character a frame: W woven, R woven repeating a
// field, r repeating a field, c one new picture, S held (still); and a
// second string with + where the frame's first field pairs across.
std::string KindsText(const FilmPlacement& placement) {
  std::string text;
  const std::int64_t frames = CycleFrames(FilmPatterns()[placement.pattern]);
  for (std::int64_t f = 0; f < frames; ++f) {
    const FramePrediction p = PredictFrame(placement, f);
    text += p.repeated == 2 ? 'S'
            : p.woven       ? (p.repeated == 1 ? 'R' : 'W')
            : p.repeated    ? 'r'
                            : 'c';
  }
  return text;
}

std::string PairsText(const FilmPlacement& placement) {
  std::string text;
  const std::int64_t frames = CycleFrames(FilmPatterns()[placement.pattern]);
  for (std::int64_t f = 0; f < frames; ++f)
    text += PredictFrame(placement, f).pairs_across ? '+' : '.';
  return text;
}

TEST(FilmLayouts, PredictFromThePicturesEachFieldShows) {
  const struct {
    const char* pattern;
    std::int64_t offset;
    const char* kinds;
    const char* pairs;
  } cases[] = {
      // Three fields of A, two of B, three of C, two of D, from frame 4 of
      // the cycle before: AA|AB|BC|CC|DD.
      {"3:2", 2, "RWrcc", "+++.."},
      {"2:2", 0, "cc", ".."},
      // Shifted by a field: every frame holds the second field of one
      // picture and the first of the next.
      {"2:2", 1, "WW", "++"},
      {"2:3:3:2", 0, "ccRrc", "..++."},
      {"2:3:3:2", 4, "Rrccc", "++..."},
      {"2:2:2:2:2:2:2:2:2:2:2:3", 0, "ccccccccccccRWWWWWWWWWWWr", "............+++++++++++++"},
      {"2:2:2:4", 0, "ccccS", "....+"},
      {"5:5", 0, "cSRrS", ".++++"},
      {"6:4", 0, "cSScS", ".++.+"},
      {"6:4", 5, "RrRrS", "+++++"},
      {"8:7", 0, "cSSScSSRrSSRrSS", ".+++.++++++++++"},
  };
  for (const auto& c : cases) {
    const FilmPlacement placement{FilmPatternIndex(c.pattern), c.offset};
    EXPECT_EQ(KindsText(placement), c.kinds) << c.pattern << " at " << c.offset;
    EXPECT_EQ(PairsText(placement), c.pairs) << c.pattern << " at " << c.offset;
  }
}

// One layout for each set of picture boundaries that weaves some frame:
// 3:2's five phases, shifted 2:2 alone (in-phase 2:2 is progressive), both
// halves of a frame for the patterns of an even sum, each placement of the
// 25 frames of euro pulldown, 5:5 at offsets 0 and 5 once.
TEST(FilmLayouts, OneForEachDistinctLayoutThatWeaves) {
  const struct {
    const char* pattern;
    int layouts;
  } cases[] = {{"3:2", 5},     {"2:2", 1},        {"2:3:3:2", 10}, {"2:2:2:2:2:2:2:2:2:2:2:3", 25},
               {"2:2:2:4", 5}, {"3:2:3:2:2", 12}, {"5:5", 5},      {"6:4", 5},
               {"8:7", 15}};
  for (const auto& c : cases) {
    int layouts = 0;
    for (const FilmLayout& layout : FilmLayouts()) {
      if (layout.placement.pattern != FilmPatternIndex(c.pattern)) continue;
      ++layouts;
      EXPECT_TRUE(std::any_of(layout.cycle.begin(), layout.cycle.end(),
                              [](const FramePrediction& p) { return p.woven; }))
          << c.pattern;
      EXPECT_EQ(layout.cycle.size(),
                static_cast<std::size_t>(CycleFrames(FilmPatterns()[layout.placement.pattern])));
    }
    EXPECT_EQ(layouts, c.layouts) << c.pattern;
  }
  // The split keeps each frame's state, and its back pointers the cheapest
  // state, in a byte.
  EXPECT_LE(cadence_state::StillState(), 255);
  for (std::size_t i = 0; i < FilmLayouts().size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const FilmPlacement a = FilmLayouts()[i].placement;
      const FilmPlacement b = FilmLayouts()[j].placement;
      if (a.pattern != b.pattern) continue;
      bool same = true;
      for (std::int64_t g = 0; g < CycleFields(FilmPatterns()[a.pattern]); ++g) {
        same = same && (PictureOfField(a, g) != PictureOfField(a, g - 1)) ==
                           (PictureOfField(b, g) != PictureOfField(b, g - 1));
      }
      EXPECT_FALSE(same) << FilmPatterns()[a.pattern].text << " at " << a.offset << " and "
                         << b.offset;
    }
  }
}

// 3:2's layouts come first, woven at 0 and 1, 1 and 2, ..., 4 and 0; the
// woven positions of a layout run from its first woven run.
TEST(FilmLayouts, ThreeTwoFirstInTheOrderOfItsWovenPairs) {
  for (int p = 0; p < 5; ++p) {
    const FilmPlacement placement =
        cadence_state::LayoutOf(cadence_state::kFirstPhase + p).placement;
    EXPECT_EQ(FilmPatterns()[placement.pattern].text, "3:2");
    EXPECT_EQ(WovenPositions(placement), (std::vector<std::int64_t>{p, (p + 1) % 5}));
  }
  EXPECT_EQ(WovenPositions({FilmPatternIndex("2:3:3:2"), 4}), std::vector<std::int64_t>{0});
  EXPECT_EQ(WovenPositions({FilmPatternIndex("2:2"), 1}), (std::vector<std::int64_t>{0, 1}));
  // Where every frame weaves no run begins: the cycle's length.
  EXPECT_EQ(FirstWovenRun({FilmPatternIndex("2:2"), 1}), 2);
  EXPECT_EQ(FirstWovenRun({FilmPatternIndex("8:7"), 0}), 7);
  // Runs of three or more read as a range.
  EXPECT_EQ(WovenPositionRuns({FilmPatternIndex("3:2"), 4}), (std::vector<std::string>{"4", "0"}));
  EXPECT_EQ(WovenPositionRuns({FilmPatternIndex("2:2:2:2:2:2:2:2:2:2:2:3"), 10}),
            std::vector<std::string>{"7-18"});
  EXPECT_EQ(WovenPositionRuns({FilmPatternIndex("2:3:3:2"), 1}),
            (std::vector<std::string>{"3", "4", "0"}));
}

}  // namespace
}  // namespace vorlith::insight
