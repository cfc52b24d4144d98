// The recipe matcher on small hand-made pictures and truths: a fault here
// would pass a recipe that loses or repeats pictures, or fail a right one,
// on every case at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_match.h"
#include "recipe_figures.h"
#include "truth_table.h"

namespace vorlith::footage {
namespace {

// A 16x8 picture: a ramp across, raised by `level` (pictures 20 levels
// apart are about 22 dB apart, well below a match).
LumaPicture Picture(int level, int width = 16, int height = 8) {
  LumaPicture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.samples.push_back(static_cast<std::uint8_t>(40 + 4 * x + level));
    }
  }
  return picture;
}

std::vector<std::optional<int>> Matched(const std::vector<LumaPicture>& sources,
                                        const std::vector<std::int64_t>& shows,
                                        const std::vector<LumaPicture>& frames) {
  PictureMatcher matcher(sources, shows);
  std::vector<std::optional<int>> pictures;
  for (const LumaPicture& frame : frames) pictures.push_back(matcher.Match(frame).picture);
  return pictures;
}

TEST(PictureMatcher, TakesEachFrameForTheNearestPictureWithinTheMatchPsnr) {
  const std::vector<LumaPicture> sources{Picture(0), Picture(20), Picture(40)};
  LumaPicture noisy = Picture(20);
  for (std::size_t i = 0; i < noisy.samples.size(); i += 2) noisy.samples[i] += 6;  // ~35 dB
  const std::vector<std::optional<int>> expected{2, 1, std::nullopt, 0, std::nullopt};
  EXPECT_EQ(
      Matched(sources, {1, 1, 1}, {Picture(40), noisy, Picture(80), Picture(0), Picture(0, 8, 8)}),
      expected);
  PictureMatcher matcher(sources, {1, 1, 1});
  EXPECT_EQ(matcher.Match(Picture(20)).psnr, 99.0);
}

// Frames of a still stretch look alike: they are taken in order for the
// pictures the result owes, so a still stretch given back whole shows no
// duplicate, and one shown too often shows one.
TEST(PictureMatcher, TellsTheFramesOfAStillStretchApartByTheirOrder) {
  const std::vector<LumaPicture> sources{Picture(0), Picture(60), Picture(60), Picture(60),
                                         Picture(120)};
  const std::vector<LumaPicture> frames{Picture(0),  Picture(60), Picture(60),
                                        Picture(60), Picture(60), Picture(120)};
  const std::vector<std::optional<int>> expected{0, 1, 2, 3, 3, 4};
  EXPECT_EQ(Matched(sources, {1, 1, 1, 1, 1}, frames), expected);
}

// Frames 0-9 telecined top field first, woven at positions 2 and 3 (film
// pictures 0-7); frames 10-13 woven video; frames 14-15 progressive.
std::vector<TruthRow> FilmVideoProgressive() {
  std::vector<TruthRow> truth;
  const int tops[] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 7};
  const int bottoms[] = {0, 1, 1, 2, 3, 4, 5, 5, 6, 7};
  for (int f = 0; f < 10; ++f) {
    truth.push_back({f,
                     tops[f],
                     bottoms[f],
                     TruthKind::kTelecine,
                     2,
                     FieldOrder::kTop,
                     false,
                     false,
                     {},
                     {},
                     {}});
  }
  for (int f = 10; f < 14; ++f) {
    const int picture = 8 + 2 * (f - 10);
    truth.push_back({f,
                     picture,
                     picture + 1,
                     TruthKind::kInterlaced,
                     std::nullopt,
                     FieldOrder::kTop,
                     false,
                     false,
                     {},
                     {},
                     {}});
  }
  for (int f = 14; f < 16; ++f)
    truth.push_back({f,
                     f + 2,
                     f + 2,
                     TruthKind::kProgressive,
                     std::nullopt,
                     FieldOrder::kNone,
                     false,
                     false,
                     {},
                     {},
                     {}});
  return truth;
}

std::vector<PictureMatch> Matches(const std::vector<std::optional<int>>& pictures) {
  std::vector<PictureMatch> matches;
  for (const std::optional<int>& picture : pictures)
    matches.push_back({picture, picture ? 40.0 : 0.0});
  return matches;
}

TEST(RecipeFigures, HowManyFramesOfARightResultShowEachPicture) {
  // Film pictures of 2 or 3 fields, one picture a field of woven video, one
  // a progressive frame, none for a picture the truth never names.
  EXPECT_EQ(PictureShows(FilmVideoProgressive(), 19),
            (std::vector<std::int64_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
  // Picture 5 held over two film frames: its 3 fields and picture 6's 2.
  std::vector<TruthRow> held = FilmVideoProgressive();
  for (TruthRow& row : held) {
    if (row.top_picture == 6) row.top_picture = 5;
    if (row.bottom_picture == 6) row.bottom_picture = 5;
  }
  EXPECT_EQ(PictureShows(held, 19)[5], 2);
  EXPECT_EQ(PictureShows(held, 19)[6], 0);
  // A title card of three frames: a field each, as woven video would show
  // it deinterlaced at the field rate.
  const std::vector<TruthRow> card(
      3, {0, 4, 4, TruthKind::kStill, std::nullopt, FieldOrder::kNone, false, true, {}, {}, {}});
  EXPECT_EQ(PictureShows(card, 5), (std::vector<std::int64_t>{0, 0, 0, 0, 6}));
}

TEST(RecipeFigures, CountsWhatIsGivenBackLostUnmatchedAndRepeated) {
  const std::vector<TruthRow> truth = FilmVideoProgressive();
  const struct {
    const char* name;
    std::vector<std::optional<int>> result;
    std::int64_t film, progressive, woven;
    std::vector<std::int64_t> unmatched, duplicated;
  } cases[] = {
      {"right", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 8, 2, 4, {}, {}},
      // A frame a frame of video: one picture of each woven frame is enough.
      {"a frame a frame of video",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 17},
       8,
       2,
       4,
       {},
       {}},
      {"lost and repeated",
       {0, 1, 1, 3, 4, 5, 6, 7, 8, std::nullopt, 14, 16, 16},
       7,
       1,
       2,
       {9},
       {2, 12}},
  };
  for (const auto& c : cases) {
    const RecipeFigures figures = FigureRecipe(truth, Matches(c.result));
    EXPECT_EQ(figures.output_frames, static_cast<std::int64_t>(c.result.size())) << c.name;
    ASSERT_EQ(figures.film.size(), 1u) << c.name;
    EXPECT_EQ(figures.film[0].recoverable, 8) << c.name;
    EXPECT_EQ(figures.film_given_back, c.film) << c.name;
    EXPECT_EQ(figures.progressive, 2) << c.name;
    EXPECT_EQ(figures.progressive_kept, c.progressive) << c.name;
    EXPECT_EQ(figures.woven_video, 4) << c.name;
    EXPECT_EQ(figures.woven_video_given, c.woven) << c.name;
    EXPECT_EQ(figures.unmatched, c.unmatched) << c.name;
    EXPECT_EQ(figures.duplicated, c.duplicated) << c.name;
  }
}

// A picture whose top field an edit cut away is not recoverable: losing it
// costs the stretch nothing.
TEST(RecipeFigures, APictureWithOneFieldLeftIsNotRecoverable) {
  std::vector<TruthRow> truth = FilmVideoProgressive();
  truth.resize(10);
  truth.erase(truth.begin() + 3, truth.begin() + 5);  // the top fields of 2 and 3
  for (std::size_t f = 0; f < truth.size(); ++f) truth[f].frame = static_cast<std::int64_t>(f);
  RecipeFigures figures = FigureRecipe(truth, Matches({0, 1, 4, 5, 6, 7}));
  figures.duration_ratio = 1.0;
  ASSERT_EQ(figures.film.size(), 1u);
  EXPECT_EQ(figures.film[0].recoverable, 6);
  EXPECT_EQ(figures.film[0].given_back, 6);
  EXPECT_TRUE(MissedTargets(figures).empty()) << MissedTargets(figures).front();
}

// A conversion by blending: of pictures 0-4, fields show 0, 2 and 4
// alone and blends between them. The pictures it is made of count, a blend
// matching none counts against no target, and a result may not have more
// frames than the input.
TEST(RecipeFigures, CountsTheBlendedPicturesGivenBackAndNoMoreFramesThanTheInput) {
  std::vector<TruthRow> truth;
  const int tops[] = {0, kBlendedPicture, kBlendedPicture, kBlendedPicture};
  const int bottoms[] = {kBlendedPicture, 2, kBlendedPicture, 4};
  for (int f = 0; f < 4; ++f) {
    truth.push_back({f, tops[f], bottoms[f], TruthKind::kBlended, std::nullopt, FieldOrder::kTop,
                     false, false, "", std::nullopt, std::nullopt});
  }
  EXPECT_EQ(PictureShows(truth, 5), (std::vector<std::int64_t>{1, 0, 1, 0, 1}));
  const RecipeFigures figures = FigureRecipe(truth, Matches({0, std::nullopt, 3, 4}));
  EXPECT_TRUE(figures.has_blended);
  EXPECT_EQ(figures.blended_pictures, 5);
  EXPECT_EQ(figures.blended_given, 3);
  EXPECT_EQ(figures.input_frames, 4);

  RecipeFigures right = figures;
  right.duration_ratio = 1.0;
  EXPECT_TRUE(MissedTargets(right).empty());
  RecipeFigures more = FigureRecipe(truth, Matches({0, 0, 2, 3, 4}));
  more.duration_ratio = 1.0;
  EXPECT_EQ(MissedTargets(more),
            std::vector<std::string>{"5 frames from 4 with blends (target at most as many)"});
  // Against another recipe: the blended pictures count, strays do not.
  EXPECT_EQ(MissedAgainst(figures, more, "one chain", 4),
            std::vector<std::string>{"blended pictures given back 60.0%, one chain 80.0%"});
}

// Film under a ticker: its frames are film (the pictures both of whose
// fields survive), and deinterlaced at the field rate each field may show
// its picture.
TEST(RecipeFigures, TakesAHybridsFilmAsFilmShownAtTheFieldRate) {
  std::vector<TruthRow> truth = FilmVideoProgressive();
  truth.resize(10);
  for (TruthRow& row : truth) {
    row.kind = TruthKind::kHybrid;
    row.video_share = 0.2;
  }
  EXPECT_EQ(PictureShows(truth, 8), (std::vector<std::int64_t>{2, 3, 2, 3, 2, 3, 2, 3}));
  const RecipeFigures figures = FigureRecipe(truth, Matches({0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(figures.film.size(), 1u);
  EXPECT_EQ(figures.film_recoverable, 8);
  EXPECT_EQ(figures.film_given_back, 8);
}

TEST(RecipeFigures, NamesEveryTargetMissed) {
  RecipeFigures right;
  right.film = {{0, 499, 400, 400, {}}};
  right.film_recoverable = right.film_given_back = 400;
  right.progressive = right.progressive_kept = 100;
  right.woven_video = right.woven_video_given = 100;
  right.output_frames = 800;
  right.duration_ratio = 1.01;
  EXPECT_TRUE(MissedTargets(right).empty());

  const struct {
    const char* name;
    void (*spoil)(RecipeFigures&);
    const char* missed;
  } cases[] = {
      {"film", [](RecipeFigures& f) { f.film[0].given_back = 395; },
       "film frames 0-499: 395 of 400 recoverable pictures given back (98.8%, target 99%)"},
      {"progressive", [](RecipeFigures& f) { f.progressive_kept = 99; },
       "1 of 100 progressive frames lost"},
      {"woven", [](RecipeFigures& f) { f.woven_video_given = 98; },
       "2 of 100 woven video frames with neither picture given back"},
      {"stray", [](RecipeFigures& f) { f.unmatched.assign(5, 0), f.duplicated.assign(4, 0); },
       "5 unmatched and 4 duplicated of 800 frames (1.1%, target at most 1%)"},
      {"duration", [](RecipeFigures& f) { f.duration_ratio = 0.97; },
       "the result lasts 97.0% of the input (target within 2.0%)"},
      {"no duration", [](RecipeFigures& f) { f.duration_ratio.reset(); },
       "the durations are unknown"},
  };
  for (const auto& c : cases) {
    RecipeFigures spoilt = right;
    c.spoil(spoilt);
    EXPECT_EQ(MissedTargets(spoilt), std::vector<std::string>{c.missed}) << c.name;
  }
  EXPECT_EQ(MissedTargets(right, 0.005),
            std::vector<std::string>{"the result lasts 101.0% of the input (target within 0.5%)"});
}

TEST(RecipeFigures, NamesEveryFigureWorseThanAnotherRecipes) {
  RecipeFigures mine;
  mine.film_recoverable = mine.film_given_back = 80;
  mine.progressive = mine.progressive_kept = 60;
  mine.woven_video = mine.woven_video_given = 60;
  mine.output_frames = 250;
  mine.duration_ratio = 1.003;
  RecipeFigures chain = mine;
  chain.progressive_kept = 48;
  chain.duration_ratio = 1.0;
  // Better or as good: a duration within a frame of the chain's counts.
  EXPECT_EQ(MissedAgainst(mine, chain, "one chain", 250), std::vector<std::string>{});
  // A stray frame within the 1% the targets allow is no worse.
  mine.unmatched = {0};
  EXPECT_EQ(MissedAgainst(mine, chain, "one chain", 250), std::vector<std::string>{});
  mine.woven_video_given = 30;
  mine.duplicated = {3, 9, 17};
  mine.duration_ratio = 1.02;
  EXPECT_EQ(MissedAgainst(mine, chain, "one chain", 250),
            (std::vector<std::string>{"woven video frames given back 50.0%, one chain 100.0%",
                                      "unmatched frames 0.4%, one chain 0.0%",
                                      "duplicated frames 1.2%, one chain 0.0%",
                                      "duration off by 2.0%, one chain 0.0%"}));
}

}  // namespace
}  // namespace vorlith::footage
