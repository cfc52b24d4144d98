/*
 * Checks how a placement (pattern index and field offset) lays pictures over fields and frames.
 * WovenFrames runs WeavesTwoPictures over two cycles, so a layout that breaks where a cycle wraps
 * shows up in the second half. PictureOfField is checked on both sides of field 0, and FilmOf is
 * checked to place a telecine segment's 3:2 position where its woven frames fall.
 */
#include "film_patterns.h"

#include "cadence_kinds.h"
#include "film_segments.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlith::insight {
namespace {

// One character a frame over two cycles: 'W' where the frame weaves two
// pictures, '.' where its fields show one.
std::string WovenFrames(std::string_view pattern, std::int64_t offset) {
  const FilmPlacement placement{FilmPatternIndex(pattern), offset};
  // Two cycles, so the frames past the cycle's end must repeat the first cycle exactly.
  const std::int64_t frames = 2 * CycleFrames(FilmPatterns()[placement.pattern]);
  std::string woven;
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    woven += WeavesTwoPictures(placement, frame) ? 'W' : '.';
  }
  return woven;
}

TEST(FilmPatterns, LayFieldsOverFramesAsTheirPicturesFall) {
  struct Case {
    std::string_view pattern;
    std::int64_t offset;
    std::string woven;
  };
  // A frame weaves when its two fields show different pictures. 3:2 at offset 0 lays fields AAABB
  // CCCDD, so frame 1 holds A|B and frame 2 B|C, giving ".WW..".
  const Case cases[] = {
      {"3:2", 0,
       ".WW.."
       ".WW.."},
      {"3:2", 2,
       "WW..."
       "WW..."},
      {"2:2", 0, "...."},
      {"2:2", 1, "WWWW"},  // pictures start on the second field: shifted
      {"2:3:3:2", 0,
       "..W.."
       "..W.."},
      {"5:5", 0,
       "..W.."
       "..W.."},
      {"6:4", 0,
       "....."
       "....."},
      {"8:7", 0,
       ".......W...W..."
       ".......W...W..."},
      {"2:2:2:2:2:2:2:2:2:2:2:3", 0,
       "..........."
       ".WWWWWWWWWWWW"
       "."
       "..........."
       ".WWWWWWWWWWWW"
       "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WovenFrames(c.pattern, c.offset), c.woven) << c.pattern << " at " << c.offset;
  }
}

TEST(FilmPatterns, NumberPicturesAcrossCyclesAndBeforeTheFirst) {
  const FilmPlacement three_two{FilmPatternIndex("3:2"), 0};
  // Fields 0-2 show picture 0, 3-4 picture 1, 5-7 picture 2, 8-9 picture 3.
  const std::int64_t pictures[] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5};
  // A 3:2 cycle spans 10 fields and four pictures, so field 10 starts picture 4 just as field 0
  // started picture 0.
  for (std::int64_t g = 0; g < 14; ++g) EXPECT_EQ(PictureOfField(three_two, g), pictures[g]);
  // Negative fields count back into the cycle before: field -1 is its field 9, picture 3 - 4 = -1,
  // and field -3 its field 7, picture 2 - 4 = -2.
  EXPECT_EQ(PictureOfField(three_two, -1), -1);
  EXPECT_EQ(PictureOfField(three_two, -2), -1);
  EXPECT_EQ(PictureOfField(three_two, -3), -2);
  EXPECT_EQ(FilmPatternIndex("4:4"), -1);
}

TEST(FilmPatterns, PlaceATelecineSegmentsFilmWhereItsFramesWeave) {
  for (int position = 0; position < 5; ++position) {
    const CadenceSegment segment{0, 9, CadenceKind::kTelecine, testing::ThreeTwoAt(position)};
    for (std::int64_t frame = 0; frame < 10; ++frame) {
      // The woven pair wraps: at position 4, frames 4 and 5 of each ten weave, and so do 9 and 0.
      const bool woven = frame % 5 == position || frame % 5 == (position + 1) % 5;
      EXPECT_EQ(WeavesTwoPictures(FilmOf(segment), frame), woven) << position << " " << frame;
    }
  }
}

}  // namespace
}  // namespace vorlith::insight
