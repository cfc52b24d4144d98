// The cadence segments from the field evidence of each frame: still frames,
// repeated fields, combing against what moved, field order and the stream's
// flags, on records like those framehost keeps for 720x480 clips (5310
// blocks judged by the scan, 5400 by the evidence).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cadence_patterns.h"
#include "cadence_segments.h"
#include "film_segments.h"
#include "frame_record.h"

namespace vorlith::insight {

void PrintTo(const CadenceSegment& s, std::ostream* os);

namespace {

constexpr FrameGeometry kGeometry{5310, 5400};

// One character a frame (spaces only show the cycles), as the evidence of
// real footage shows them:
//   W  woven: both fields moved, half the moved blocks comb, the report high
//   w  woven, its top field repeating the previous frame's (pulldown)
//   b  woven, its bottom field repeating the previous frame's
//   c  clean: both fields moved, nothing combs, the fields belong together
//   r  clean, its bottom field repeating the previous frame's
//   t  clean, its top field repeating the previous frame's
//   h  woven, but the motion too slow for combing: both fields moved, a
//      twentieth of the moved blocks comb, the fields do not belong together
//   i  woven by a small moving object: 40 blocks moved, a third of them
//      comb, a count of 14 that no threshold sees
//   f  woven, faint as small motion is at 1080 lines: both fields moved, a
//      twenty-fifth of the moved blocks comb, a third belong together
//   B  woven as W, but leaning the other way
//   l  clean, as a progressive picture that moves up: both fields moved,
//      nothing combs, the weaves lean as a woven frame's do
//   k  clean: 6 blocks moved and 2 comb, by chance
//   u  clean, faint: 54 blocks moved (a hundredth) and 12 comb, by chance,
//      the fields not together and the weaves leaning neither way
//   x  faint: 20 blocks moved, 8 comb, the weaves of 5 lean to the top
//      field first, by chance
//   q  clean, faint: 40 blocks moved, nothing combs, no lean
//   n  codec noise: 2 blocks moved
//   G  a cut to a picture that does not comb: all blocks moved, none combs
//   g  codec noise where a new group of pictures requantises a detailed
//      still picture: 20 blocks moved, half of them comb (fine detail that
//      combs by itself)
//   s  still: nothing moved
// Woven frames lean `lean` of 127 towards the top field first; the first
// frame is never measured.
FrameRecord RecordOf(char c, int lean) {
  EvidenceCounts e{5400, 600, 600, 600, 0, 0, 0, 0, 0, 0};
  std::int32_t blocks = 12;
  const auto lean_towards = [&](std::int64_t moved) {
    e.top_first = lean > 0 ? moved * lean / 127 : 0;
    e.bottom_first = lean < 0 ? moved * -lean / 127 : 0;
  };
  // Both fields moved in `moved` blocks, `combed` of them comb, and no
  // report line came.
  const auto faint = [&](std::int64_t moved, std::int64_t combed) {
    e.top_moved = e.bottom_moved = e.moved = moved;
    e.combed = combed;
    blocks = 0;
  };
  switch (c) {
    case 'W':
    case 'w':
    case 'b':
    case 'B':
      e.combed = 300;
      e.top_moved = c == 'w' ? 0 : 600;
      e.bottom_moved = c == 'b' ? 0 : 600;
      lean = c == 'B' ? -lean : lean;
      lean_towards(600);
      blocks = 400;
      break;
    case 'f':
      e.combed = 24;
      e.together = 200;
      lean_towards(600);
      blocks = 0;
      break;
    case 'l':
      lean_towards(600);
      break;
    case 'k':
      faint(6, 2);
      break;
    case 'q':
      e.top_moved = e.bottom_moved = e.moved = 40;
      break;
    case 'u':
      faint(54, 12);
      e.together = 4;
      break;
    case 'x':
      faint(20, 8);
      e.top_first = 5;
      break;
    case 'G':
      e = {5400, 5400, 5400, 5400, 0, 0, 0, 0, 0, 0};
      break;
    case 'g':
      e.top_moved = e.bottom_moved = e.moved = 20;
      e.combed = 10;
      break;
    case 'n':
      e.top_moved = e.bottom_moved = e.moved = 2;
      blocks = 0;
      break;
    case 'c':
    case 'r':
    case 't':
      e.together = 360;
      e.top_moved = c == 't' ? 0 : 600;
      e.bottom_moved = c == 'r' ? 0 : 600;
      break;
    case 'h':
      e.combed = 30;
      e.together = 30;
      lean_towards(600);
      break;
    case 'i':
      e.top_moved = e.bottom_moved = e.moved = 40;
      e.combed = 14;
      lean_towards(40);
      blocks = 14;
      break;
    case 's':
      e = {5400, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      break;
  }
  FrameRecord record;
  KeepEvidence(record, e, 0);
  record.blocks = blocks;
  return record;
}

FrameRecords Records(const std::string& pattern, int lean = 60) {
  FrameRecords records;
  for (const char c : pattern) {
    if (c == ' ') continue;
    const std::int64_t f = records.size();
    records.Extend(f + 1);
    records[f] = RecordOf(c, lean);
    if (f == 0) records[0] = FrameRecord{.blocks = records[0].blocks};
  }
  return records;
}

std::vector<FrameJudgement> Judged(const FrameRecords& records) {
  return JudgeFrames(records, records.size(), -1, kGeometry);
}

std::vector<CadenceSegment> Segments(const FrameRecords& records) {
  return FindCadenceSegments(records, records.size(), -1, kGeometry);
}

using testing::Repeat;
using testing::ThreeTwoAt;

constexpr auto kTelecine = CadenceKind::kTelecine;
constexpr auto kInterlaced = CadenceKind::kInterlaced;
constexpr auto kProgressive = CadenceKind::kProgressive;
constexpr auto kStill = CadenceKind::kStill;
constexpr auto kTop = FieldOrder::kTopFirst;
constexpr auto kBottom = FieldOrder::kBottomFirst;

// Film through 3:2 pulldown, top field first, woven at 2 and 3: the frame
// at 2 repeats the top field, the one at 4 the bottom field.
const std::string kFilm = "ccwWr";

struct EvidenceCase {
  const char* name;
  std::string pattern;
  int lean;
  std::vector<CadenceSegment> expected;
};

void PrintTo(const EvidenceCase& c, std::ostream* os) { *os << c.name; }

class EvidenceSegments : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(EvidenceSegments, FollowTheCadence) {
  const EvidenceCase& c = GetParam();
  EXPECT_EQ(Segments(Records(c.pattern, c.lean)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EvidenceSegments,
    ::testing::Values(
        EvidenceCase{"film", Repeat(kFilm, 8), 60, {{0, 39, kTelecine, ThreeTwoAt(2), kTop}}},
        EvidenceCase{"film_bottom_field_first",
                     Repeat("ccbWt", 8),
                     -60,
                     {{0, 39, kTelecine, ThreeTwoAt(2), kBottom}}},
        // Slow camera motion hides the combing of twelve cycles: the
        // repeated fields keep the phase.
        EvidenceCase{"slow_motion_keeps_the_phase",
                     Repeat(kFilm, 4) + Repeat("cctcr", 12) + Repeat(kFilm, 4),
                     60,
                     {{0, 99, kTelecine, ThreeTwoAt(2), kTop}}},
        // Each picture held for two film frames: one frame of the woven
        // pair combs, the other repeats a field, and two frames are still.
        EvidenceCase{
            "animation_on_twos", Repeat("cswrs", 8), 60, {{0, 39, kTelecine, ThreeTwoAt(2), kTop}}},
        // The second frame of each woven pair combs too little to see.
        EvidenceCase{"one_frame_of_the_pair_hidden",
                     Repeat("ccwhr", 8),
                     60,
                     {{0, 39, kTelecine, ThreeTwoAt(2), kTop}}},
        EvidenceCase{"woven_video_with_little_motion",
                     Repeat("iiiii", 6),
                     60,
                     {{0, 29, kInterlaced, {}, kTop}}},
        EvidenceCase{"woven_video_bottom_field_first",
                     Repeat("WWWWW", 6),
                     -60,
                     {{0, 29, kInterlaced, {}, kBottom}}},
        EvidenceCase{
            "progressive_moves_without_combing", Repeat("ccccc", 6), 60, {{0, 29, kProgressive}}},
        EvidenceCase{"nothing_moves", Repeat("sssss", 6), 60, {{0, 29, kStill}}},
        // A still stretch with the same cadence on both sides belongs to it.
        EvidenceCase{"a_pause_inside_telecine",
                     Repeat(kFilm, 4) + Repeat("sssss", 4) + Repeat(kFilm, 4),
                     60,
                     {{0, 59, kTelecine, ThreeTwoAt(2), kTop}}},
        // Between two cadences it is a segment of its own.
        EvidenceCase{"a_pause_between_telecine_and_video",
                     Repeat(kFilm, 4) + Repeat("sssss", 4) + Repeat("WWWWW", 4),
                     60,
                     {{0, 19, kTelecine, ThreeTwoAt(2), kTop},
                      {20, 39, kStill},
                      {40, 59, kInterlaced, {}, kTop}}},
        EvidenceCase{"a_pause_between_two_phases",
                     Repeat(kFilm, 4) + "ssssss" + Repeat("wWrcc", 4),
                     60,
                     {{0, 19, kTelecine, ThreeTwoAt(2), kTop},
                      {20, 25, kStill},
                      {26, 45, kTelecine, ThreeTwoAt(1), kTop}}},
        // Interlaced video whose small motion combs too faintly to count
        // in most frames, as at 1080 lines: the weaves lean one way.
        EvidenceCase{"faintly_combed_interlaced_video",
                     Repeat("ffWff", 6),
                     40,
                     {{0, 29, kInterlaced, {}, kTop}}},
        // Interlaced video where almost nothing moves: most frames show
        // too little to comb. Progressive video that moves as little stays
        // progressive.
        EvidenceCase{
            "faint_interlaced_video", Repeat("qqWqq", 6), 40, {{0, 29, kInterlaced, {}, kTop}}},
        EvidenceCase{"faint_progressive_video", Repeat("qqqqq", 6), 40, {{0, 29, kProgressive}}},
        // Progressive pictures moving up lean as woven ones do, but none
        // combs.
        EvidenceCase{"progressive_moving_up", Repeat("lllll", 6), 40, {{0, 29, kProgressive}}},
        // Two interlaced joins of opposite field orders.
        EvidenceCase{"top_then_bottom_field_first",
                     Repeat("WWWWW", 6) + Repeat("BBBBB", 6),
                     40,
                     {{0, 29, kInterlaced, {}, kTop}, {30, 59, kInterlaced, {}, kBottom}}},
        // Faint motion that lasts is no codec noise (and the pause before
        // it, at the clip's start, takes its cadence).
        EvidenceCase{"faint_motion_after_a_pause",
                     "ssssssssss" + Repeat("qqqqq", 4),
                     40,
                     {{0, 29, kProgressive}}},
        // A hundredth of the blocks moving, a fifth of them combing by
        // chance, is no verdict: the stretch stays progressive.
        EvidenceCase{"faint_combing_without_a_field_order",
                     Repeat("ccccc", 3) + Repeat("uuuuu", 3) + Repeat("ccccc", 3),
                     40,
                     {{0, 44, kProgressive}}},
        // A freeze frame with codec noise inside film takes the cadence.
        EvidenceCase{"a_noisy_freeze_inside_film",
                     Repeat(kFilm, 4) + "ssnssssnss" + Repeat(kFilm, 4),
                     60,
                     {{0, 49, kTelecine, ThreeTwoAt(2), kTop}}},
        // Stray combing in a few moved blocks is chance.
        EvidenceCase{
            "progressive_with_stray_combing", Repeat("cckcc", 6), 60, {{0, 29, kProgressive}}},
        // Fewer than five still frames make no segment of their own.
        EvidenceCase{"a_short_pause_at_a_change",
                     Repeat(kFilm, 4) + "sss" + Repeat("WWWWW", 4),
                     60,
                     {{0, 19, kTelecine, ThreeTwoAt(2), kTop}, {20, 42, kInterlaced, {}, kTop}}}),
    [](const ::testing::TestParamInfo<EvidenceCase>& info) { return info.param.name; });

// The frames a telecine segment weaves: its two positions, less a frame of
// the pair that weaves one held picture (animation on twos); every frame of
// an interlaced one.
TEST(EvidenceSegments, WeaveWhatTheEvidenceShowsWoven) {
  const struct {
    std::string pattern;
    std::string woven;
  } cases[] = {
      {Repeat(kFilm, 3), Repeat("..##.", 3)},
      // The first of the pair moved; the frame after the second did not.
      {Repeat("cswrs", 3), Repeat("..#..", 3)},
      // Held the other way: the first of the pair did not move.
      {Repeat("scsWr", 3), Repeat("...#.", 3)},
      {Repeat("WWsWW", 3), Repeat("#####", 3)},
      // Slow motion that moved too little to see once: no picture is held.
      {kFilm + "ccsWr" + kFilm, Repeat("..##.", 3)},
      // A title card in interlaced video, after a cut and the codec noise
      // of its first frames: one picture. A frozen woven frame: two.
      {Repeat("WWWWW", 2) + "Gqq" + Repeat("s", 12) + Repeat("WWWWW", 2),
       "##### ##### ..... ..... ..... ##### ##### "},
      {Repeat("WWWWW", 2) + Repeat("s", 10) + Repeat("WWWWW", 2),
       "##### ##### ##### ##### ##### ##### "},
  };
  for (const auto& c : cases) {
    const FrameRecords records = Records(c.pattern);
    const std::vector<FrameJudgement> judged = Judged(records);
    const std::vector<bool> woven = WovenFrames(SegmentCadence(judged, records), judged);
    std::string shown;
    for (std::size_t f = 0; f < woven.size(); ++f) {
      shown += woven[f] ? '#' : '.';
      if (f % 5 == 4) shown += ' ';
    }
    EXPECT_EQ(shown, c.woven) << c.pattern;
  }
}

// Which frames are still, combed or clean, which repeat a field, and
// which way their weaves lean. Before the first frame nothing moved.
TEST(EvidenceJudgement, TakesCombingAgainstWhatMoved) {
  const std::vector<FrameJudgement> judged = Judged(Records("cWwbcrtshisfBlknux"));
  using enum FrameLook;
  constexpr auto kNone = FieldLean::kNone;
  constexpr auto kTopFirst = FieldLean::kTopFirst;
  const std::vector<FrameJudgement> expected = {{kStill, false, false, kNone},
                                                {kCombed, false, true, kTopFirst},
                                                {kCombed, true, true, kTopFirst},
                                                {kCombed, true, true, kTopFirst},
                                                {kClean, false, true, kNone},
                                                {kClean, true, true, kNone},
                                                {kClean, true, true, kNone},
                                                {kStill, false, true, kNone},
                                                {kClean, false, true, kTopFirst},
                                                {kCombed, false, true, kTopFirst},
                                                {kStill, false, true, kNone},
                                                {kClean, false, true, kTopFirst},
                                                {kCombed, false, true, FieldLean::kBottomFirst},
                                                {kClean, false, true, kTopFirst},
                                                {kClean, false, true, kNone},
                                                {kStill, false, true, kNone},
                                                {kClean, false, true, kNone},
                                                {kClean, false, true, kNone}};
  ASSERT_EQ(judged.size(), expected.size());
  for (std::size_t f = 0; f < judged.size(); ++f) {
    EXPECT_EQ(judged[f].look, expected[f].look) << "frame " << f;
    EXPECT_EQ(judged[f].repeated_field, expected[f].repeated_field) << "frame " << f;
    EXPECT_EQ(judged[f].measured, expected[f].measured) << "frame " << f;
    EXPECT_EQ(judged[f].lean, expected[f].lean) << "frame " << f;
  }
}

// A combed frame pairs its fields across frames where, of the moved blocks
// that tell which weave is nearest, several times as many pair its first
// field (in its weaves' lean) with the previous frame's second as pair its
// own two: every frame of film shifted by a field does. Interlaced video's
// fields are as near across frames as within them.
TEST(EvidenceJudgement, PairsFieldsAcrossFramesAsShiftedFilmDoes) {
  const struct {
    const char* name;
    char look;
    int lean;
    std::int64_t top_across, bottom_across, together;  // of 600 moved blocks
    bool pairs_across;
  } cases[] = {
      {"shifted film, top field first", 'W', 60, 480, 0, 10, true},
      {"shifted film, bottom field first", 'W', -60, 0, 480, 10, true},
      {"interlaced: nearly as many together", 'W', 60, 280, 0, 100, false},
      {"paired across against the lean", 'W', -60, 480, 0, 10, false},
      {"too few paired across", 'W', 60, 50, 0, 0, false},
      {"clean, leaning", 'l', 60, 480, 0, 10, false},
  };
  for (const auto& c : cases) {
    FrameRecords records = Records(std::string("c") + c.look, c.lean);
    EvidenceCounts e{5400,
                     600,
                     600,
                     600,
                     c.lean > 0 ? 300 : 0,
                     c.lean < 0 ? 300 : 0,
                     c.together,
                     c.look == 'W' ? 300 : 0};
    e.top_across = c.top_across;
    e.bottom_across = c.bottom_across;
    KeepEvidence(records[1], e, 0);
    EXPECT_EQ(Judged(records)[1].pairs_across, c.pairs_across) << c.name;
  }
}

// A clip that shows one picture, however short: a title card whose codec
// noise moves a stray block now and then, three frames of it, or one frame
// alone, before which nothing moved.
TEST(EvidenceSegments, OnePictureIsStill) {
  for (const std::string& pattern : {Repeat("ssssssnsss", 4), "sgq" + Repeat("ssssssssssgq", 4),
                                     std::string("sss"), std::string("c")}) {
    const FrameRecords records = Records(pattern);
    EXPECT_EQ(Segments(records), (std::vector<CadenceSegment>{{0, records.size() - 1, kStill}}))
        << pattern;
  }
  // Without evidence a single frame is still too, unless it combs.
  FrameRecords one;
  one.Extend(1);
  one[0].blocks = 12;
  EXPECT_EQ(FindCadenceSegments(one, 1, -1, kGeometry),
            (std::vector<CadenceSegment>{{0, 0, kStill}}));
  one[0].blocks = 4000;
  EXPECT_EQ(FindCadenceSegments(one, 1, -1, kGeometry),
            (std::vector<CadenceSegment>{{0, 0, kInterlaced}}));
}

// Moving fine detail in progressive pictures combs a little by the block
// test; only a frame whose report says so, or whose fields do not belong
// together, is combed on that little.
TEST(EvidenceJudgement, FineDetailThatMovesIsNotCombing) {
  FrameRecords records = Records("cccc");
  for (std::int64_t f = 1; f < records.size(); ++f) records[f].combed = 30;  // of 255
  records[2].together = 10;
  records[3].blocks = 1500;  // a report far above its neighbours'
  const std::vector<FrameJudgement> judged = Judged(records);
  EXPECT_EQ(judged[1].look, FrameLook::kClean);
  EXPECT_EQ(judged[2].look, FrameLook::kCombed);
  EXPECT_EQ(judged[3].look, FrameLook::kCombed);
}

// The first frame after a cut moved against another picture; few of its
// moved blocks comb whatever it is, so its report decides.
TEST(EvidenceJudgement, AtACutTheReportDecides) {
  FrameRecords records = Records(Repeat(kFilm, 4) + "WWWWW");
  FrameRecord& cut = records[20];
  cut.top_moved = cut.bottom_moved = 60000;  // of 65535
  cut.combed = 4;
  EXPECT_EQ(Judged(records)[20].look, FrameLook::kCombed);
  EXPECT_EQ(Segments(records), (std::vector<CadenceSegment>{{0, 19, kTelecine, ThreeTwoAt(2), kTop},
                                                            {20, 24, kInterlaced, {}, kTop}}));
}

// The stream's flags: the field order where the evidence leans neither way,
// and soft telecine where progressive frames repeat fields.
TEST(EvidenceSegments, ReadTheStreamFlags) {
  FrameRecords woven = Records(Repeat("WWWWW", 4), 0);
  for (std::int64_t f = 0; f < woven.size(); ++f) {
    woven[f].flags |= StreamFlags::kKnown | StreamFlags::kInterlaced;
  }
  EXPECT_EQ(Segments(woven), (std::vector<CadenceSegment>{{0, 19, kInterlaced, {}, kBottom}}));
  for (std::int64_t f = 0; f < woven.size(); ++f) woven[f].flags |= StreamFlags::kTopFieldFirst;
  EXPECT_EQ(Segments(woven), (std::vector<CadenceSegment>{{0, 19, kInterlaced, {}, kTop}}));

  // Film at 24 frames a second, every second frame's flags repeating a
  // field, as a 3:2 pulldown by flags has them.
  FrameRecords film = Records(Repeat("cccc", 10));
  for (std::int64_t f = 0; f < film.size(); ++f) {
    film[f].flags = StreamFlags::kKnown | StreamFlags::kTopFieldFirst | StreamFlags::kRepeatKnown;
    if (f % 2 == 1) film[f].flags |= StreamFlags::kRepeatField;
  }
  EXPECT_EQ(Segments(film),
            (std::vector<CadenceSegment>{{0, 39, kProgressive, {}, FieldOrder::kUnknown, true}}));
  for (std::int64_t f = 0; f < film.size(); ++f) film[f].flags &= ~StreamFlags::kRepeatField;
  EXPECT_EQ(Segments(film), (std::vector<CadenceSegment>{{0, 39, kProgressive}}));
}

}  // namespace
}  // namespace vorlith::insight
