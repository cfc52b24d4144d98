// The parts of the truth tool on small hand-made inputs: reading a
// numbered field back (and refusing a damaged one), what the numbers say
// of a case's frames (and the contradictions that must stop it), the still
// measure, and the truth CSV.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "field_truth.h"
#include "film_layout.h"
#include "film_patterns.h"
#include "numbered_code.h"
#include "source_pictures.h"
#include "truth_table.h"

namespace vorlith::footage {
namespace {

// A row of the code for `value`, as make-cases.sh's band_code draws it.
void DrawCode(std::uint8_t* row, int value) {
  // Samples 0-15 are white and 16-31 black, making the four leading bands. Each bit then takes 16
  // samples, the bit's band followed by its inverse, lowest bit first: 32 + 14 * 16 = 256 samples.
  // For value 1, samples 32-39 are white, 40-47 black, 48-55 black and 56-63 white.
  for (int x = 0; x < kCodeWidth; ++x) {
    if (x < 16) {
      row[x] = 255;
    } else if (x < 32) {
      row[x] = 0;
    } else {
      const int bit = (value >> ((x - 32) / 16)) & 1;
      const bool inverse = ((x - 32) / 8) % 2 == 1;
      // A band is white when the bit and the inverse flag differ: bit 1 gives white then black,
      // and bit 0 gives black then white.
      row[x] = (bit != 0) != inverse ? 255 : 0;
    }
  }
}

struct NumberedFrame {
  // Rows are exactly kCodeWidth samples apart, so tests pass kCodeWidth as the pitch.
  std::vector<std::uint8_t> luma = std::vector<std::uint8_t>(kCodeWidth * kCodeHeight);
  // Each field's three numbers in its rows of each block.
  NumberedFrame(FieldNumbers top, FieldNumbers bottom) {
    const int numbers[2][kCodeBlocks] = {
        {top.picture, top.cadence_input, top.cadence_output},
        {bottom.picture, bottom.cadence_input, bottom.cadence_output}};
    // Even rows get the top field's numbers and odd rows the bottom's, and row / kCodeBlockRows
    // picks the block. For example, row 40 is odd and in block 1, so it carries the bottom field's
    // cadence input.
    for (int row = 0; row < kCodeHeight; ++row) {
      DrawCode(Row(row), numbers[row % 2][row / kCodeBlockRows]);
    }
  }
  std::uint8_t* Row(int row) { return luma.data() + row * kCodeWidth; }
};

TEST(NumberedCode, ReadsEachFieldsNumbers) {
  // 16383 sets all 14 bits and 0 clears them all, so both extremes of the code are read.
  NumberedFrame frame({5, 6, 7}, {16383, 0, 4242});
  EXPECT_EQ(ReadFieldNumbers(frame.luma.data(), kCodeWidth, 0), (FieldNumbers{5, 6, 7}));
  EXPECT_EQ(ReadFieldNumbers(frame.luma.data(), kCodeWidth, 1), (FieldNumbers{16383, 0, 4242}));
}

// Codec noise moves levels a little; a row that is not a clear code reads
// as none.
TEST(NumberedCode, ReadsARowOnlyWhenItIsClear) {
  struct Damage {
    const char* name;
    int from, to, level;  // samples [from, to) set to level
    bool readable;
  };
  // Setting samples 32-39 to 200 still leaves them 200 above their black inverse, which is at
  // least 64, so the bit reads. A leading white band at 128 is below 160, and a leading black band
  // at 128 is above 96. White at 40-47 makes both bands of bit 0 read 255, which differ by less
  // than 64 in either direction.
  const Damage damages[] = {
      {"noise within the margins", 32, 40, 200, true},
      {"leading white band grey", 0, 8, 128, false},
      {"leading black band grey", 16, 24, 128, false},
      {"a bit and its inverse alike", 40, 48, 255, false},
  };
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> row(kCodeWidth);
    DrawCode(row.data(), 1);  // bit 0 set: samples 32-39 white, 40-47 black
    for (int x = d.from; x < d.to; ++x) row[x] = static_cast<std::uint8_t>(d.level);
    EXPECT_EQ(ReadRowCode(row), d.readable ? std::optional<int>(1) : std::nullopt) << d.name;
  }
}

// Three quarters of a field's rows in a block must agree; fewer, and the
// tool says which number it cannot read rather than guess.
TEST(NumberedCode, RefusesAFieldWhoseRowsDisagree) {
  // Rows 33, 35, ... are the bottom field's rows of block 1, its cadence input. Of 16 rows, 4
  // damaged leaves 12, and 4 * 12 = 48 is not below 3 * 16 = 48, so the number reads. With 5
  // damaged, 11 are left, and 44 < 48 throws. Each damaged row carries a different value, so none
  // of them can outvote the correct one.
  for (const int damaged : {4, 5}) {
    NumberedFrame frame({5, 6, 7}, {8, 9, 10});
    for (int k = 0; k < damaged; ++k) DrawCode(frame.Row(kCodeBlockRows + 2 * k + 1), 100 + k);
    if (damaged == 4) {
      EXPECT_EQ(ReadFieldNumbers(frame.luma.data(), kCodeWidth, 1), (FieldNumbers{8, 9, 10}));
      continue;
    }
    try {
      ReadFieldNumbers(frame.luma.data(), kCodeWidth, 1);
      ADD_FAILURE() << "read a field with " << damaged << " damaged rows";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(),
                   "the bottom field's cadence input number is unreadable (11 of 16 rows agree)");
    }
  }
}

// A field that mixes two pictures' codes reads as a blend where blends are
// looked for: a fifth of another picture is enough. Elsewhere the
// stronger picture, or nothing, reads.
TEST(NumberedCode, ReadsAMixOfTwoPicturesAsABlend) {
  // The two frames differ only in the picture number: 5 and 10 differ in bits 0-3, and their other
  // bands match, so they stay at 0 or 255.
  NumberedFrame one({5, 6, 7}, {5, 6, 7});
  NumberedFrame other({10, 6, 7}, {10, 6, 7});
  // With one fifth of the other picture mixed in, the differing bands sit at 204 and 51. Neither
  // is clean (51 > 32, 204 < 223), so with blends the field is a blend; without, 204 - 51 = 153
  // still reads 5. With two fifths the bands sit at 153 and 102, differing by 51 < 64, so no row
  // reads and the call throws.
  for (const int fifths : {1, 2}) {
    std::vector<std::uint8_t> mixed(one.luma.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) {
      mixed[i] =
          static_cast<std::uint8_t>(((5 - fifths) * one.luma[i] + fifths * other.luma[i]) / 5);
    }
    EXPECT_EQ(ReadFieldNumbers(mixed.data(), kCodeWidth, 0, true).picture, kBlendedPicture)
        << fifths << " fifths";
    if (fifths == 1) {
      EXPECT_EQ(ReadFieldNumbers(mixed.data(), kCodeWidth, 0).picture, 5);
    } else {
      EXPECT_THROW(ReadFieldNumbers(mixed.data(), kCodeWidth, 0), std::runtime_error);
    }
  }
  // An unmixed field with blends on passes RowIsClean on every row and reads its ordinary numbers.
  EXPECT_EQ(ReadFieldNumbers(one.luma.data(), kCodeWidth, 1, true), (FieldNumbers{5, 6, 7}));
}

// Frames given as top and bottom (picture, cadence input, cadence output).
FrameFields F(FieldNumbers top, FieldNumbers bottom) { return {top, bottom}; }

// With this measure, a frame can be still only because its pictures repeat.
const auto kNothingBarelyDiffers = [](int, int, int) { return false; };

TEST(DeriveTruth, RefusesNumbersThatContradictTheParts) {
  const Part telecine{TruthKind::kTelecine, false, 0, 10};
  const Part interlaced{TruthKind::kInterlaced, false, 0, 10};
  const Part progressive{TruthKind::kProgressive, false, 0, 10};
  const Part still{TruthKind::kStill, false, 0, 10};
  struct Contradiction {
    const char* name;
    std::vector<FrameFields> frames;
    std::vector<Part> parts;
    const char* message;
  };
  // Each input breaks exactly one rule, and EXPECT_STREQ requires the whole message. In the
  // field-order case, frame 0 shows its earlier picture in the top field and frame 1 shows it in
  // the bottom field.
  const Contradiction contradictions[] = {
      {"a picture of no part",
       {F({0, 0, 0}, {0, 0, 0}), F({10, 1, 1}, {10, 1, 1})},
       {progressive},
       "frame 1: it shows a picture of no part"},
      {"pictures of two parts",
       {F({4, 0, 0}, {5, 0, 0})},
       {{TruthKind::kInterlaced, false, 0, 5}, {TruthKind::kInterlaced, false, 5, 5}},
       "frame 0: it weaves pictures of two parts"},
      {"fields of two cadence frames",
       {F({0, 0, 0}, {0, 0, 1})},
       {progressive},
       "frame 0: its fields come from two frames of the cadence step"},
      {"a woven progressive frame",
       {F({0, 0, 0}, {1, 1, 0})},
       {progressive},
       "frame 0: a progressive frame weaves two pictures"},
      {"a woven still frame",
       {F({0, 0, 0}, {1, 1, 0})},
       {still},
       "frame 0: a still frame weaves two pictures"},
      {"field orders that disagree",
       {F({0, 0, 0}, {1, 1, 0}), F({3, 3, 1}, {2, 2, 1})},
       {interlaced},
       "frame 1: its fields' order is not the order of the frames before it"},
      {"telecine that follows no pattern",
       {F({0, 0, 2}, {1, 1, 2}), F({1, 1, 4}, {2, 2, 4})},
       {telecine},
       "the telecine part from picture 0: its fields follow no film pattern"},
      {"telecine without a woven frame",
       {F({0, 0, 0}, {0, 0, 0})},
       {telecine},
       "the telecine part from picture 0 has no woven frame"},
  };
  for (const Contradiction& c : contradictions) {
    try {
      DeriveTruth(c.frames, c.parts, kNothingBarelyDiffers);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message) << c.name;
    }
  }
}

// A frame is still when each field shows the same picture as before, or one
// that the measure finds barely different; the first frame never is.
TEST(DeriveTruth, CallsFramesStillByPicturesAndTheMeasure) {
  // The frames show pictures 0, 0, 1, 2, 3 in both fields. Frame 0 is never still, and frame 1
  // repeats picture 0. For frame 2, pictures 0 and 1 are not found barely different. For frame 3,
  // pictures 1 and 2 barely differ only in the top field. For frame 4, pictures 2 and 3 barely
  // differ in both: "01001".
  const std::vector<FrameFields> frames = {F({0, 0, 0}, {0, 0, 0}), F({0, 1, 1}, {0, 1, 1}),
                                           F({1, 2, 2}, {1, 2, 2}), F({2, 3, 3}, {2, 3, 3}),
                                           F({3, 4, 4}, {3, 4, 4})};
  const Part progressive{TruthKind::kProgressive, false, 0, 4};
  // Pictures 1 and 2 barely differ in their top field only; 2 and 3 in both.
  const auto barely_differ = [](int before, int after, int parity) {
    return (before == 1 && after == 2 && parity == 0) || (before == 2 && after == 3);
  };
  std::string still;
  for (const TruthRow& row : DeriveTruth(frames, {progressive}, barely_differ)) {
    still += row.still ? '1' : '0';
  }
  EXPECT_EQ(still, "01001");
}

// Each pattern of the table, laid at some offset over three of its cycles
// of fields, is found again, at the least offset that lays it so; fields
// that no pattern makes, or too few to tell, are refused.
TEST(FilmLayout, FindsEachPatternWhereItsPicturesBegin) {
  for (int p = 0; p < static_cast<int>(insight::FilmPatterns().size()); ++p) {
    const auto& pattern = insight::FilmPatterns()[static_cast<std::size_t>(p)];
    const std::int64_t cycle = insight::CycleFields(pattern);
    // Offsets 0, 1 and the last offset of the cycle test both ends of the range.
    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{1}, cycle - 1}) {
      const insight::FilmPlacement laid{p, offset};
      std::map<std::int64_t, int> input_of_field;
      // The fields start at 4, not 0, and cover three whole cycles, so the layout must be found
      // from a window that does not begin at field 0.
      for (std::int64_t g = 4; g < 4 + 3 * cycle; ++g) {
        input_of_field[g] = static_cast<int>(insight::PictureOfField(laid, g));
      }
      const insight::FilmPlacement found = FilmLayoutOf(input_of_field);
      EXPECT_EQ(found.pattern, p) << pattern.text;
      // The found offset may be smaller than the laid one, but it must lay the same fields. So the
      // loop below compares the steps between consecutive fields' pictures over one cycle, not the
      // picture numbers themselves.
      EXPECT_LE(found.offset, offset) << pattern.text;
      for (std::int64_t g = 0; g < cycle; ++g) {
        EXPECT_EQ(insight::PictureOfField(found, g) - insight::PictureOfField(found, g - 1),
                  insight::PictureOfField(laid, g) - insight::PictureOfField(laid, g - 1))
            << pattern.text << " at " << offset << ", field " << g;
      }
    }
  }
  struct Refused {
    const char* name;
    std::vector<int> inputs;  // of fields 0, 1, 2, ...
    const char* message;
  };
  // These inputs are, in order: a new picture in every field; three fields of one picture, then
  // pairs throughout; and only three fields.
  const Refused refused[] = {
      {"a picture a field",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       "its fields follow no film pattern"},
      {"3:2, then 2:2",
       {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6},
       "its fields follow no film pattern"},
      {"too few fields to tell", {0, 0, 1}, "its fields follow no film pattern"},
  };
  for (const Refused& r : refused) {
    std::map<std::int64_t, int> input_of_field;
    for (std::size_t g = 0; g < r.inputs.size(); ++g) {
      input_of_field[static_cast<std::int64_t>(g)] = r.inputs[g];
    }
    try {
      FilmLayoutOf(input_of_field);
      ADD_FAILURE() << r.name << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), r.message) << r.name;
    }
  }
}

// Shifted 2:2 film: each frame the second field of one picture and the
// first of the next. Its pattern and offset, moved by two fields where a
// frame was cut.
TEST(DeriveTruth, PlacesFilmOfAnyPatternAndFollowsItsEdits) {
  std::vector<FrameFields> frames;
  // There are 11 frames: the top field shows picture c and the bottom field c + 1, with cadence
  // inputs c and c + 1 and output c. The pictures reach 12, so the part covers 13 pictures.
  for (int c = 0; c < 12; ++c) {
    if (c == 6) continue;  // cut after the cadence step
    frames.push_back(F({c, c, c}, {c + 1, c + 1, c}));
  }
  const std::vector<TruthRow> rows =
      DeriveTruth(frames, {{TruthKind::kTelecine, false, 0, 13}}, kNothingBarelyDiffers);
  std::string film;
  for (const TruthRow& row : rows) {
    film += row.pattern + "@" + std::to_string(row.film_offset.value_or(-1)) + " ";
    EXPECT_FALSE(row.phase.has_value());
    EXPECT_EQ(row.field_order, FieldOrder::kTop);
  }
  // Dropping frame 6 moves the later frames two fields earlier against the film, so the offset
  // rises from 1 to 3. There is no phase because the pattern is 2:2, and the field order is top
  // because the top field shows the earlier picture.
  EXPECT_EQ(film, "2:2@1 2:2@1 2:2@1 2:2@1 2:2@1 2:2@1 2:2@3 2:2@3 2:2@3 2:2@3 2:2@3 ");
}

// A blended field belongs to its frame's other field's part, or to the
// part of the frame before; a blend where no part is blended is refused.
TEST(DeriveTruth, TakesBlendsForTheirBlendedPart) {
  // Frame 0's blend pairs with picture 0 in the same frame. Frame 1 is all blends, so it can only
  // take the part of frame 0. Every frame holds a blend, so woven() is true for each and none is
  // still.
  const std::vector<FrameFields> frames = {F({0, 0, 0}, {kBlendedPicture, 1, 0}),
                                           F({kBlendedPicture, 2, 1}, {kBlendedPicture, 3, 1}),
                                           F({kBlendedPicture, 4, 2}, {2, 5, 2})};
  const std::vector<TruthRow> rows =
      DeriveTruth(frames, {{TruthKind::kBlended, false, 0, 3}}, kNothingBarelyDiffers);
  ASSERT_EQ(rows.size(), 3u);
  for (const TruthRow& row : rows) {
    EXPECT_EQ(row.kind, TruthKind::kBlended);
    EXPECT_EQ(row.field_order, FieldOrder::kTop);
    EXPECT_TRUE(row.woven());
    EXPECT_FALSE(row.still);
  }
  try {
    // The same frames under an interlaced part fail at frame 0, the first frame with a blend.
    DeriveTruth(frames, {{TruthKind::kInterlaced, false, 0, 3}}, kNothingBarelyDiffers);
    ADD_FAILURE() << "a blend in an interlaced part";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "frame 0: it shows a blend outside a blended part");
  }
}

TEST(ParseParts, ReadsEachKindAndAHybridsVideoShare) {
  // "soft" is read as telecine with soft_telecine set, and only the hybrid part takes a fourth
  // field, its video share.
  const std::vector<Part> parts =
      ParseParts("telecine:0:10,soft:10:5,hybrid:15:20:0.25,blended:35:4");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_TRUE(parts[1].soft_telecine);
  EXPECT_EQ(parts[2].kind, TruthKind::kHybrid);
  EXPECT_DOUBLE_EQ(parts[2].video_share, 0.25);
  EXPECT_EQ(parts[3].kind, TruthKind::kBlended);
  EXPECT_EQ(parts[3].first_picture, 35);
  // These are refused in turn: a hybrid without a share, a share on telecine, a share of 1.5, a
  // share that is not a number, the unknown kind "film", a part without a count, and an empty
  // spec.
  for (const char* wrong : {"hybrid:0:10", "telecine:0:10:0.5", "hybrid:0:10:1.5", "hybrid:0:10:x",
                            "film:0:10", "telecine:0", ""}) {
    EXPECT_THROW(ParseParts(wrong), std::runtime_error) << wrong;
  }
}

TEST(StillMeasure, AFieldBarelyDiffersWhenNoBlockMovesMoreThanTwoLevels) {
  struct Change {
    const char* name;
    int width, height;
    int left, top, columns, rows, by;  // this rectangle of the picture brightened
    bool top_still, bottom_still;
  };
  // A 32-row picture has 16 rows in each field. At 2 levels, every full block sums to exactly 128
  // and passes; at 3 levels it sums to 192 and fails. The 4x4 object covers two rows of each
  // field, 2 * 4 * 20 = 160 > 128. Picture row 6 is even, so it falls in the top field only: 8 *
  // 50 = 400 a block. The 4-column edge block sums to 96, and 96 * 64 > 128 * 32.
  const Change changes[] = {
      {"nothing", 32, 32, 0, 0, 0, 0, 0, true, true},
      {"two levels everywhere", 32, 32, 0, 0, 32, 32, 2, true, true},
      {"three levels everywhere", 32, 32, 0, 0, 32, 32, 3, false, false},
      // An 8x8 block of the field spans 16 rows of the picture.
      {"a small object, 4x4", 32, 32, 8, 16, 4, 4, 20, false, false},
      {"one row, in the top field", 32, 32, 0, 6, 32, 1, 50, false, true},
      {"three levels in a block cut by the edge", 36, 32, 32, 0, 4, 32, 3, false, false},
  };
  for (const Change& c : changes) {
    const std::size_t size = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    // A base of 100 keeps the largest brightening, +50, within 8 bits.
    LumaPicture before{c.width, c.height, std::vector<std::uint8_t>(size, 100)};
    LumaPicture after = before;
    for (int y = c.top; y < c.top + c.rows; ++y) {
      for (int x = c.left; x < c.left + c.columns; ++x) after.samples[y * c.width + x] += c.by;
    }
    EXPECT_EQ(FieldBarelyDiffers(before, after, 0), c.top_still) << c.name;
    EXPECT_EQ(FieldBarelyDiffers(before, after, 1), c.bottom_still) << c.name;
  }
}

TEST(TruthCsv, ReadsBackWhatItWrites) {
  const auto row = [](std::int64_t frame, int top, int bottom, TruthKind kind,
                      std::optional<int> phase, FieldOrder order, bool soft, bool still,
                      std::string pattern = "", std::optional<std::int64_t> offset = {},
                      std::optional<double> share = {}) {
    return TruthRow{frame,  top,  bottom, kind, phase, order, soft, still, std::move(pattern),
                    offset, share};
  };
  // The rows cover every kind, with each optional value both present and absent, and a blended top
  // picture of -1.
  const std::vector<TruthRow> rows = {
      row(0, 0, 0, TruthKind::kTelecine, 2, FieldOrder::kTop, false, false, "3:2", 8),
      row(1, 0, 1, TruthKind::kTelecine, 2, FieldOrder::kTop, false, true, "3:2", 6),
      row(2, 3, 2, TruthKind::kInterlaced, std::nullopt, FieldOrder::kBottom, false, false),
      row(3, 4, 4, TruthKind::kProgressive, std::nullopt, FieldOrder::kNone, true, false),
      row(4, 5, 5, TruthKind::kStill, std::nullopt, FieldOrder::kNone, false, true),
      row(5, 6, 7, TruthKind::kTelecine, std::nullopt, FieldOrder::kBottom, false, false, "2:2", 1),
      row(6, -1, 8, TruthKind::kBlended, std::nullopt, FieldOrder::kTop, false, false),
      row(7, 9, 9, TruthKind::kHybrid, 1, FieldOrder::kTop, false, false, "3:2", 0, 0.25)};
  std::stringstream csv;
  WriteTruthCsv(rows, csv);
  // The exact text pins down the empty cells: no phase off 3:2, no field order for progressive and
  // still, and a trailing empty video share except on the hybrid row.
  EXPECT_EQ(csv.str(),
            "frame,top_picture,bottom_picture,kind,phase,field_order,soft_telecine,still,pattern,"
            "film_offset,video_share\n"
            "0,0,0,telecine,2,top,0,0,3:2,8,\n1,0,1,telecine,2,top,0,1,3:2,6,\n"
            "2,3,2,interlaced,,bottom,0,0,,,\n3,4,4,progressive,,,1,0,,,\n4,5,5,still,,,0,1,,,\n"
            "5,6,7,telecine,,bottom,0,0,2:2,1,\n6,-1,8,blended,,top,0,0,,,\n"
            "7,9,9,hybrid,1,top,0,0,3:2,0,0.25\n");
  // Equality uses TruthRow's defaulted operator==, so every field, the optionals included, must
  // read back unchanged.
  EXPECT_EQ(ReadTruthCsv(csv), rows);
}

TEST(TruthCsv, RefusesMalformedLinesNamingThem) {
  const std::string header = std::string(kTruthCsvHeader) + "\n";
  const std::pair<std::string, std::string> cases[] = {
      {"frame,top,bottom\n", "line 1: the header must be"},
      {header + "0,0,0,telecine,2,top,0,0\n", "line 2: 11 fields expected"},
      {header + "0,0,0,film,,top,0,0,,,\n", "line 2: a malformed field"},
      {header + "0,0,x,progressive,,,0,0,,,\n", "line 2: a malformed field"},
      {header + "0,-2,0,progressive,,,0,0,,,\n", "line 2: a malformed field"},
      {header + "0,0,0,telecine,5,top,0,0,3:2,0,\n", "line 2: a bad phase"},
      {header + "0,0,0,telecine,,top,0,0,3:2,0,\n", "line 2: a phase belongs to 3:2 film frames"},
      {header + "0,0,1,telecine,1,top,0,0,2:2,1,\n", "line 2: a phase belongs to 3:2 film frames"},
      {header + "0,0,1,interlaced,1,top,0,0,,,\n", "line 2: a phase belongs to 3:2 film frames"},
      {header + "0,0,0,telecine,,top,0,0,,,\n", "line 2: a pattern belongs to film frames"},
      {header + "0,0,1,interlaced,,top,0,0,2:2,,\n", "line 2: a pattern belongs to film frames"},
      {header + "0,0,0,telecine,,top,0,0,4:4,0,\n", "line 2: an unknown pattern 4:4"},
      {header + "0,0,0,telecine,,top,0,0,2:2,,\n", "line 2: a film offset belongs to film"},
      {header + "0,0,0,telecine,,top,0,0,2:2,-1,\n", "line 2: a bad film offset"},
      {header + "0,0,0,hybrid,,top,0,0,2:2,1,\n", "line 2: a video share belongs to hybrid"},
      {header + "0,0,0,telecine,,top,0,0,2:2,1,0.5\n", "line 2: a video share belongs to hybrid"},
      {header + "0,0,0,hybrid,,top,0,0,2:2,1,1.5\n", "line 2: a bad video share"},
      {header + "0,0,0,progressive,,,0,0,,,\n2,1,1,progressive,,,0,0,,,\n",
       "line 3: frames must run 0, 1, 2, ..."},
  };
  for (const auto& [text, message] : cases) {
    std::istringstream in(text);
    try {
      ReadTruthCsv(in);
      ADD_FAILURE() << text << ": no error";
    } catch (const std::runtime_error& error) {
      // rfind(message, 0) == 0 holds only when the error begins with the message, so long messages
      // can be given by their start.
      EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace vorlith::footage
