// The scorer on small hand-made truths and answers: a fault here would
// pass a wrong framehost or fail a right one, on every case at once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cadence_score.h"
#include "framehost_answer.h"
#include "idet_verdicts.h"
#include "truth_table.h"

namespace vorlith::footage {
namespace {

// Frames 0-9 telecined top field first, woven at positions 2 and 3; frames
// 10-19 woven video, top field first.
std::vector<TruthRow> FilmThenVideo() {
  std::vector<TruthRow> truth;
  for (int f = 0; f < 20; ++f) {
    // Every row starts with both fields on picture f, which reads as one picture; only the rows
    // changed below weave.
    TruthRow row{f,  f,  f, TruthKind::kInterlaced, std::nullopt, FieldOrder::kTop, false, false,
                 {}, {}, {}};
    if (f < 10) {
      row.kind = TruthKind::kTelecine;
      row.phase = 2;
      // A telecined frame weaves where its bottom field already shows the next picture, so frames
      // 2, 3, 7 and 8 weave.
      if (f % 5 == 2 || f % 5 == 3) row.bottom_picture = f + 1;
    } else {
      // Pictures from 100 up match no top field, so each video frame weaves.
      row.bottom_picture = f + 100;
    }
    truth.push_back(row);
  }
  return truth;
}

// Telecine segments default to top field first, other kinds to no field order.
Segment Telecine(std::int64_t first, std::int64_t last, int position,
                 std::optional<std::string> order = "top") {
  // Positional fields: first and last frame, kind, woven position, field order, then a
  // pulldown-flag share, a pattern and a film offset.
  return {first, last, "telecine", position, order, std::nullopt, {}, {}, {}};
}
Segment Other(std::int64_t first, std::int64_t last, const char* kind,
              std::optional<std::string> order = std::nullopt) {
  return {first, last, kind, std::nullopt, order, std::nullopt, {}, {}, {}};
}

std::vector<bool> AllWoven(bool woven, int frames = 20) { return std::vector<bool>(frames, woven); }

TEST(CadenceScore, JudgesLabelsWovenFramesAndFieldOrders) {
  struct Answer {
    const char* name;
    std::vector<Segment> segments;
    double label, woven;
    int orders_right, orders_judged;
  };
  // With no woven column, woven frames follow the segments: 3:2 at position 2 weaves frames at 2
  // or 3 of each five. The wrong phase weaves 0, 1, 5, 6 instead of 2, 3, 7, 8, so eight frames
  // are wrong: 12 of 20. A gap over frames 10-14 leaves them unwoven and unlabelled: 15 of 20
  // woven, and 13 of 15 labelled right.
  const Answer answers[] = {
      {"right", {Telecine(0, 9, 2), Other(10, 19, "interlaced", "top")}, 1, 1, 2, 2},
      // Frames 8-12 lie within two of the change at 10: a boundary off by
      // two costs no label, but the woven frames it hides count.
      {"boundary two late", {Telecine(0, 11, 2), Other(12, 19, "interlaced", "top")}, 1, 0.9, 2, 2},
      {"boundary four late",
       {Telecine(0, 13, 2), Other(14, 19, "interlaced", "top")},
       14.0 / 15,
       0.9,
       2,
       2},
      {"wrong phase", {Telecine(0, 9, 0), Other(10, 19, "interlaced", "top")}, 7.0 / 15, 0.6, 2, 2},
      {"progressive film",
       {Other(0, 9, "progressive"), Other(10, 19, "interlaced", "top")},
       7.0 / 15,
       0.8,
       1,
       1},
      {"no field orders",
       {Telecine(0, 9, 2, std::nullopt), Other(10, 19, "interlaced")},
       1,
       1,
       0,
       2},
      {"a wrong field order",
       {Telecine(0, 9, 2, "bottom"), Other(10, 19, "interlaced", "top")},
       1,
       1,
       1,
       2},
      {"a gap", {Telecine(0, 9, 2), Other(15, 19, "interlaced", "top")}, 13.0 / 15, 0.75, 2, 2},
  };
  const std::vector<TruthRow> truth = FilmThenVideo();
  for (const Answer& a : answers) {
    // The answer gives the frame count, the segments, no woven column and no soft-telecine summary
    // line.
    const CaseScore score = ScoreCase(truth, {20, a.segments, std::nullopt, false}, AllWoven(true));
    // The truth changes kind at frame 10 alone, so frames 8-12 drop out for every answer: which
    // frames are judged comes from the truth, not the answer.
    EXPECT_EQ(score.judged_frames, 15) << a.name;
    EXPECT_DOUBLE_EQ(score.label_accuracy, a.label) << a.name;
    EXPECT_DOUBLE_EQ(score.woven_accuracy, a.woven) << a.name;
    // idet calls every frame woven and is right on the 14 that truly weave: 2, 3, 7, 8 and 10-19.
    EXPECT_DOUBLE_EQ(score.idet_woven_accuracy, 14.0 / 20) << a.name;
    EXPECT_EQ(score.field_order_right, a.orders_right) << a.name;
    // Field order is judged only on the answer's segments of woven kinds, so the progressive
    // answer has one.
    EXPECT_EQ(score.field_order_segments, a.orders_judged) << a.name;
    EXPECT_EQ(score.field_order_misses.size(),
              static_cast<std::size_t>(a.orders_judged - a.orders_right))
        << a.name;
    EXPECT_FALSE(score.soft_telecine_told.has_value()) << a.name;
  }
}

TEST(CadenceScore, ListsTheRunsOfWrongLabels) {
  const CaseScore score = ScoreCase(
      FilmThenVideo(), {20, {Telecine(0, 13, 2), Other(14, 19, "interlaced", "top")}, {}, false},
      AllWoven(false));
  // The run starts at 10, where the truth turns to video, even though frames 10-12 lie in the
  // margin left out of the accuracy; frame 13 is the one judged wrong.
  ASSERT_EQ(score.misses.size(), 1u);
  EXPECT_EQ(score.misses[0].first, 10);
  EXPECT_EQ(score.misses[0].last, 13);
  EXPECT_EQ(score.misses[0].truth, "interlaced");
  EXPECT_EQ(score.misses[0].given, "telecine 3:2@3");
}

// A frame that truly is still may be labelled still or as what it is; a
// moving frame labelled still is wrong.
TEST(CadenceScore, CountsStillRightOnlyOnStillFrames) {
  std::vector<TruthRow> truth;
  for (int f = 0; f < 20; ++f) {
    // The eighth field marks frames 5-9 still. The kind never changes, so no frame drops out and
    // all 20 are judged.
    truth.push_back({f,
                     f,
                     f,
                     TruthKind::kProgressive,
                     std::nullopt,
                     FieldOrder::kNone,
                     false,
                     f >= 5 && f < 10,
                     {},
                     {},
                     {}});
  }
  const auto score = [&](std::vector<Segment> segments) {
    return ScoreCase(truth, {20, std::move(segments), {}, false}, AllWoven(false)).label_accuracy;
  };
  EXPECT_DOUBLE_EQ(score({Other(0, 19, "progressive")}), 1);
  EXPECT_DOUBLE_EQ(
      score({Other(0, 4, "progressive"), Other(5, 9, "still"), Other(10, 19, "progressive")}), 1);
  // Still over 0-14 is right only on 5-9 and wrong on the ten moving frames 0-4 and 10-14: 10 of
  // 20.
  EXPECT_DOUBLE_EQ(score({Other(0, 14, "still"), Other(15, 19, "progressive")}), 10.0 / 20);
}

// A held picture (a title card, a freeze frame) is right labelled still,
// or as the frames around it where they agree: a still stretch says nothing
// of the cadence. Between two cadences only still is right.
TEST(CadenceScore, CountsAHeldPictureRightAsStillOrAsTheCadenceAroundIt) {
  const auto truth_of = [](int after_phase) {
    std::vector<TruthRow> truth;
    for (int f = 0; f < 30; ++f) {
      // Frames 10-19 hold one picture: the kind is still and the phase is cleared. Only frames
      // 11-19 set the still flag.
      const bool held = f >= 10 && f < 20;
      const int phase = f < 10 ? 2 : after_phase;
      TruthRow row{f,     f,
                   f,     held ? TruthKind::kStill : TruthKind::kTelecine,
                   phase, FieldOrder::kTop,
                   false, held && f > 10,
                   {},    {},
                   {}};
      if (held) row.phase = std::nullopt;
      truth.push_back(row);
    }
    return truth;
  };
  const auto score = [](const std::vector<TruthRow>& truth, std::vector<Segment> segments) {
    // The margins around the changes at 10 and at 20 leave out ten frames, so 20 of 30 are judged.
    return ScoreCase(truth, {30, std::move(segments), {}, false}, AllWoven(false, 30))
        .label_accuracy;
  };
  const std::vector<TruthRow> same = truth_of(2);
  const std::vector<TruthRow> changed = truth_of(4);
  // Frames 8-12 and 18-22 lie within two of a change of label.
  EXPECT_DOUBLE_EQ(score(same, {Telecine(0, 29, 2)}), 1);
  EXPECT_DOUBLE_EQ(score(same, {Telecine(0, 9, 2), Other(10, 19, "still"), Telecine(20, 29, 2)}),
                   1);
  // Mixed is wrong on the held frames that are judged, 13-17: 15 of 20.
  EXPECT_DOUBLE_EQ(score(same, {Telecine(0, 9, 2), Other(10, 19, "mixed"), Telecine(20, 29, 2)}),
                   15.0 / 20);
  EXPECT_DOUBLE_EQ(score(changed, {Telecine(0, 9, 2), Other(10, 19, "still"), Telecine(20, 29, 4)}),
                   1);
  // Where the phases before and after differ, telecine on held frames 13-17 is wrong whichever
  // phase it gives: 15 of 20.
  EXPECT_DOUBLE_EQ(score(changed, {Telecine(0, 14, 2), Telecine(15, 29, 4)}), 15.0 / 20);
  // A clip that is one held picture is still, and nothing else.
  std::vector<TruthRow> card = truth_of(2);
  // Both fields of every row show picture 0 and each frame after the first is still; with no
  // change of kind all 30 are judged.
  for (TruthRow& row : card)
    row = {
        row.frame, 0,  0, TruthKind::kStill, std::nullopt, FieldOrder::kNone, false, row.frame > 0,
        {},        {}, {}};
  EXPECT_DOUBLE_EQ(score(card, {Other(0, 29, "still")}), 1);
  EXPECT_DOUBLE_EQ(score(card, {Other(0, 29, "progressive")}), 0);
}

// framehost's own per-frame judgement, where it gives one, is what counts.
TEST(CadenceScore, TakesWovenFramesFromTheCsvColumnOverTheSegments) {
  std::vector<bool> woven(20, false);
  woven[2] = woven[3] = true;  // and none of the video's
  const CaseScore score = ScoreCase(
      FilmThenVideo(), {20, {Telecine(0, 9, 2), Other(10, 19, "interlaced", "top")}, woven, false},
      AllWoven(false));
  // With the column, only frames 2 and 3 are called woven. The truth weaves 2, 3, 7, 8 and 10-19,
  // so 12 are wrong: 8 of 20, though the segments would have called 7, 8 and the video woven.
  EXPECT_DOUBLE_EQ(score.woven_accuracy, 8.0 / 20);
}

// The black frames that end a fade weave two pictures that look alike:
// woven or not, framehost and idet are both right on them.
TEST(CadenceScore, CountsEitherVerdictRightOnATrulyStillWovenFrame) {
  std::vector<TruthRow> truth = FilmThenVideo();
  // Frames 15-19 stay woven video but are now marked still.
  for (int f = 15; f < 20; ++f) truth[f].still = true;
  const auto woven = [&](std::vector<bool> said) {
    return ScoreCase(truth,
                     {20, {Telecine(0, 9, 2), Other(10, 19, "interlaced", "top")}, said, false},
                     said)
        .woven_accuracy;
  };
  std::vector<bool> film_only(20, false);
  film_only[2] = film_only[3] = film_only[7] = film_only[8] = true;
  std::vector<bool> film_and_moving_video = film_only;
  for (int f = 10; f < 15; ++f) film_and_moving_video[f] = true;
  // The same vector serves as both the answer's column and idet's verdicts. Film-only misses the
  // moving video 10-14 but is forgiven on 15-19: 15 of 20.
  EXPECT_DOUBLE_EQ(woven(film_only), 15.0 / 20);
  EXPECT_DOUBLE_EQ(woven(film_and_moving_video), 1);
}

TEST(CadenceScore, TellsWhetherSoftTelecineWasTold) {
  std::vector<TruthRow> truth;
  for (int f = 0; f < 10; ++f) {
    truth.push_back({f,
                     f,
                     f,
                     TruthKind::kProgressive,
                     std::nullopt,
                     FieldOrder::kNone,
                     f >= 4,
                     false,
                     {},
                     {},
                     {}});
  }
  struct Told {
    const char* name;
    std::optional<double> flags;  // of a segment over frames 4-9
    bool summary;
    bool told;
  };
  // A flag share of 0.5 counts as told and 0.3 does not, so the cut lies between them; the summary
  // line tells it with no flags at all.
  for (const Told& t :
       {Told{"by flags", 0.5, false, true}, Told{"too few flags", 0.3, false, false},
        Told{"no flags", std::nullopt, false, false},
        Told{"by the summary", std::nullopt, true, true}}) {
    const std::vector<Segment> segments = {
        Other(0, 3, "progressive"),
        {4, 9, "progressive", std::nullopt, std::nullopt, t.flags, {}, {}, {}}};
    const CaseScore score = ScoreCase(truth, {10, segments, {}, t.summary}, AllWoven(false, 10));
    EXPECT_EQ(score.soft_telecine_told, std::optional<bool>(t.told)) << t.name;
  }
}

TEST(CadenceScore, RefusesAnswersOfAnotherLength) {
  const std::vector<TruthRow> truth = FilmThenVideo();
  const std::vector<Segment> segments = {Other(0, 19, "interlaced", "top")};
  // Each length must equal the truth's 20: the answer's frame count, idet's verdicts and the woven
  // column.
  EXPECT_THROW(ScoreCase(truth, {19, segments, {}, false}, AllWoven(true)), std::runtime_error);
  EXPECT_THROW(ScoreCase(truth, {20, segments, {}, false}, AllWoven(true, 21)), std::runtime_error);
  EXPECT_THROW(ScoreCase(truth, {20, segments, AllWoven(true, 19), false}, AllWoven(true)),
               std::runtime_error);
}

TEST(CadenceScore, NamesEachTargetMissed) {
  CaseScore right;
  right.label_accuracy = 0.995;
  right.woven_accuracy = 0.995;
  right.idet_woven_accuracy = 0.9;
  right.field_order_segments = right.field_order_right = 2;
  right.truth_has_field_order = true;
  right.soft_telecine_told = true;
  // The right score clears every target: label accuracy at least 0.99, and woven accuracy not
  // below idet's.
  EXPECT_TRUE(MissedTargets(right).empty());

  CaseScore wrong = right;
  wrong.label_accuracy = 0.75;
  wrong.woven_accuracy = 0.8;
  wrong.field_order_right = 1;
  wrong.soft_telecine_told = false;
  // The misses come listed in the order label, field order, woven accuracy, soft telecine.
  EXPECT_EQ(
      MissedTargets(wrong),
      (std::vector<std::string>{"label accuracy 0.750 < 0.99",
                                "field order wrong or missing on 1 of 2 segments of woven kinds",
                                "woven accuracy 0.800 < idet's 0.900", "soft telecine not told"}));

  CaseScore no_segments = right;
  no_segments.field_order_segments = no_segments.field_order_right = 0;
  // When the truth has a field order but no answer segment is of a woven kind, this one miss
  // stands in place of a count of wrong orders.
  EXPECT_EQ(MissedTargets(no_segments),
            std::vector<std::string>{"no segment of a woven kind where the case has some"});

  // Asked for, woven frames right but 1 in 100, however idet does; blends
  // only as right as idet's.
  CaseScore some_woven_wrong = right;
  some_woven_wrong.woven_accuracy = 0.95;
  EXPECT_TRUE(MissedTargets(some_woven_wrong).empty());
  // The second argument is a floor that woven accuracy must also reach, beyond beating idet's 0.9.
  EXPECT_EQ(MissedTargets(some_woven_wrong, 0.99),
            std::vector<std::string>{"woven accuracy 0.950 < 0.99"});
  some_woven_wrong.has_blended = true;
  // With blends present that floor is dropped, and woven accuracy need only match idet's.
  EXPECT_TRUE(MissedTargets(some_woven_wrong, 0.99).empty());
}

// Film of any pattern: the label is right when the kind, the pattern and
// the picture boundaries agree, whichever offset names them; a 3:2
// segment without a film offset is placed by its positions.
TEST(CadenceScore, JudgesFilmByItsPatternAndPictureBoundaries) {
  const auto film = [](const char* pattern, std::int64_t offset, TruthKind kind) {
    std::vector<TruthRow> truth;
    for (int f = 0; f < 30; ++f) {
      // Top and bottom pictures differ on every frame, so the label is judged by the pattern and
      // offset each row carries.
      truth.push_back({f, f, f + 1, kind, std::nullopt, FieldOrder::kTop, false, false, pattern,
                       offset, kind == TruthKind::kHybrid ? std::optional(0.2) : std::nullopt});
    }
    return truth;
  };
  const auto segment = [](const char* kind, std::optional<std::string> pattern,
                          std::optional<std::int64_t> offset, std::optional<int> position) {
    return Segment{0, 29, kind, position, "top", std::nullopt, pattern, offset, std::nullopt};
  };
  struct Answer {
    const char* name;
    std::vector<TruthRow> truth;
    Segment segment;
    bool right;
  };
  // Offsets that shift the picture boundaries onto themselves name one layout. 2:3:3:2's
  // boundaries repeat every 10 fields, so 13 matches 3. Those of 5:5 and 3:2 repeat every 5, so 5
  // matches 0 and the hybrid's 3 matches 8.
  const Answer answers[] = {
      {"2:3:3:2 at its offset", film("2:3:3:2", 3, TruthKind::kTelecine),
       segment("telecine", "2:3:3:2", 3, std::nullopt), true},
      {"2:3:3:2 a cycle on", film("2:3:3:2", 3, TruthKind::kTelecine),
       segment("telecine", "2:3:3:2", 13, std::nullopt), true},
      {"2:3:3:2 a field off", film("2:3:3:2", 3, TruthKind::kTelecine),
       segment("telecine", "2:3:3:2", 4, std::nullopt), false},
      {"2:3:3:2 taken for 3:2", film("2:3:3:2", 3, TruthKind::kTelecine),
       segment("telecine", std::nullopt, std::nullopt, 2), false},
      {"5:5 at offsets 0 and 5", film("5:5", 0, TruthKind::kTelecine),
       segment("telecine", "5:5", 5, std::nullopt), true},
      {"shifted 2:2 taken for progressive 2:2", film("2:2", 1, TruthKind::kTelecine),
       segment("telecine", "2:2", 0, std::nullopt), false},
      {"3:2 by positions", film("3:2", 8, TruthKind::kTelecine),
       segment("telecine", std::nullopt, std::nullopt, 2), true},
      {"another pattern without an offset", film("6:4", 1, TruthKind::kTelecine),
       segment("telecine", "6:4", std::nullopt, 2), false},
      {"hybrid", film("3:2", 8, TruthKind::kHybrid), segment("hybrid", "3:2", 3, std::nullopt),
       true},
      {"hybrid taken for its film", film("3:2", 8, TruthKind::kHybrid),
       segment("telecine", "3:2", 8, std::nullopt), false},
  };
  for (const Answer& a : answers) {
    const CaseScore score = ScoreCase(a.truth, {30, {a.segment}, {}, false}, AllWoven(true, 30));
    EXPECT_DOUBLE_EQ(score.label_accuracy, a.right ? 1 : 0) << a.name;
  }
}

// Without framehost's woven column, a segment says which frames weave: a
// telecine one where its film does, blended and hybrid ones everywhere.
TEST(CadenceScore, TakesWovenFramesFromAnyPatternsSegments) {
  std::vector<TruthRow> truth;
  for (int f = 0; f < 10; ++f) {
    // 2:3:3:2 at offset 0 from frame 0 weaves frame 2 alone in each five.
    const int top = f - f / 5, bottom = top + (f % 5 == 2);
    truth.push_back({f, top, bottom, TruthKind::kTelecine, std::nullopt, FieldOrder::kTop, false,
                     false, "2:3:3:2", 0, std::nullopt});
  }
  for (int f = 10; f < 20; ++f) {
    // Blended rows put kBlendedPicture on every bottom field and on the top field of odd frames;
    // even frames show 20 + f on top.
    truth.push_back({f, f % 2 ? kBlendedPicture : 20 + f, kBlendedPicture, TruthKind::kBlended,
                     std::nullopt, FieldOrder::kTop, false, false, "", std::nullopt, std::nullopt});
  }
  const std::vector<Segment> segments = {
      {0, 9, "telecine", std::nullopt, "top", std::nullopt, "2:3:3:2", 0, std::nullopt},
      Other(10, 19, "blended", "top")};
  const CaseScore score = ScoreCase(truth, {20, segments, {}, false}, AllWoven(true));
  EXPECT_DOUBLE_EQ(score.woven_accuracy, 1);
  // idet calls all frames woven and is right on 12: frames 2 and 7, and all ten blended frames,
  // even those whose fields both show kBlendedPicture.
  EXPECT_DOUBLE_EQ(score.idet_woven_accuracy, 12.0 / 20);
  EXPECT_EQ(score.field_order_right, 2);
  EXPECT_TRUE(score.has_blended);
}

// idet's verdicts taken for labels are right on progressive and
// interlaced frames alone: it names no film.
TEST(CadenceScore, TakesIdetsVerdictsForLabels) {
  std::vector<bool> idet = AllWoven(true);
  // idet reads frames 0-9 progressive and 10-19 interlaced: wrong on telecine frames 0-7, right on
  // video 13-19, so 7 of 15.
  for (int f = 0; f < 10; ++f) idet[f] = false;
  EXPECT_DOUBLE_EQ(ScoreCase(FilmThenVideo(), {20, {}, {}, false}, idet).idet_label_accuracy,
                   7.0 / 15);
}

TEST(FramehostAnswer, ReadsTheStatsAsFramehostWritesThem) {
  // Segments without the evidence's fields, and with them.
  const FramehostAnswer answer = ReadFramehostAnswer(
      R"({"input": "x.mpg", "frames": 12, "segments": [
           {"first": 0, "last": 4, "kind": "telecine", "positions": [3, 4]},
           {"first": 5, "last": 9, "kind": "interlaced", "field_order": "bottom",
            "moving": 1.0, "pulldown_flags": 0.0},
           {"first": 10, "last": 11, "kind": "still", "field_order": null,
            "pulldown_flags": null}]})",
      "frame,cycle_position,blocks,percent,woven\n0,0,,,0\n3,3,90,1.7,1\n", "");
  EXPECT_EQ(answer.frames, 12);
  ASSERT_EQ(answer.segments.size(), 3u);
  // The segment's first listed position becomes woven_position; the CSV lists only frames 0 and 3,
  // and every unlisted frame of the 12 reads false.
  EXPECT_EQ(answer.segments[0].woven_position, 3);
  EXPECT_FALSE(answer.segments[0].field_order.has_value());
  EXPECT_EQ(answer.segments[1].field_order, "bottom");
  EXPECT_EQ(answer.segments[1].pulldown_flags, 0.0);
  EXPECT_FALSE(answer.segments[2].field_order.has_value());
  EXPECT_FALSE(answer.segments[2].pulldown_flags.has_value());
  ASSERT_TRUE(answer.woven.has_value());
  EXPECT_EQ(*answer.woven, (std::vector<bool>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(answer.summary_tells_soft_telecine);

  const FramehostAnswer without_column = ReadFramehostAnswer(
      R"({"frames": 1, "segments": []})", "frame,cycle_position,blocks,percent\n0,0,90,1.7\n",
      "  frames 0-269: progressive, 3:2 pulldown by flags (soft telecine)\n");
  // With no woven column the answer has no woven frames at all, not all false; the summary line
  // naming soft telecine is enough to set the flag.
  EXPECT_FALSE(without_column.woven.has_value());
  EXPECT_TRUE(without_column.summary_tells_soft_telecine);

  // Film of any pattern, with its offset, and a hybrid's video share.
  const FramehostAnswer film = ReadFramehostAnswer(
      R"({"frames": 10, "segments": [
           {"first": 0, "last": 4, "kind": "telecine", "pattern": "2:2", "positions": [],
            "film_offset": 1},
           {"first": 5, "last": 9, "kind": "hybrid", "pattern": "3:2", "positions": [1, 2],
            "film_offset": 4, "video_share": 0.17}]})",
      "", "");
  ASSERT_EQ(film.segments.size(), 2u);
  EXPECT_EQ(film.segments[0].pattern, "2:2");
  EXPECT_EQ(film.segments[0].film_offset, 1);
  // An empty positions list leaves woven_position unset, while pattern and film_offset come
  // through as given.
  EXPECT_FALSE(film.segments[0].woven_position.has_value());
  EXPECT_EQ(film.segments[1].woven_position, 1);
  EXPECT_EQ(film.segments[1].video_share, 0.17);
}

TEST(FramehostAnswer, RefusesWhatItCannotRead) {
  // Each case breaks one rule: JSON cut short, no segments, a segment with no last frame, a CSV
  // frame past the count, a woven value that is not a number, a row missing its woven value.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"frames": 1)", ""},
      {R"({"frames": 1})", ""},
      {R"({"frames": 1, "segments": [{"first": 0, "kind": "still"}]})", ""},
      {R"({"frames": 1, "segments": []})", "frame,woven\n1,1\n"},
      {R"({"frames": 1, "segments": []})", "frame,woven\n0,yes\n"},
      {R"({"frames": 1, "segments": []})", "frame,woven\n0\n"},
  };
  for (const auto& [json, csv] : cases) {
    EXPECT_THROW(ReadFramehostAnswer(json, csv, ""), std::runtime_error) << json << csv;
  }
}

TEST(IdetVerdicts, CountsTopAndBottomFieldFirstAsWoven) {
  // tff and bff count as woven; progressive and undetermined do not.
  EXPECT_EQ(ReadIdetWoven("frame:0    pts:0       pts_time:0\n"
                          "lavfi.idet.single.current_frame=progressive\n"
                          "frame:1    pts:1       pts_time:1\n"
                          "lavfi.idet.single.current_frame=tff\n"
                          "frame:2    pts:2       pts_time:2\n"
                          "lavfi.idet.single.current_frame=bff\n"
                          "frame:3    pts:3       pts_time:3\n"
                          "lavfi.idet.single.current_frame=undetermined\n"),
            (std::vector<bool>{false, true, true, false}));
  // Rejected: a frame line with no verdict, a first frame other than 0, a verdict before any frame
  // line, and a frame line alone.
  for (const char* broken : {"frame:0\nframe:1\nlavfi.idet.single.current_frame=tff\n",
                             "frame:1\nlavfi.idet.single.current_frame=tff\n",
                             "lavfi.idet.single.current_frame=tff\n", "frame:0\n"}) {
    EXPECT_THROW(ReadIdetWoven(broken), std::runtime_error) << broken;
  }
}

}  // namespace
}  // namespace vorlith::footage
