/*
 * Holds the fixed table of film patterns and the arithmetic that maps a placed pattern's fields to
 * picture numbers. Each pattern lists the fields of each picture in turn. A cycle is the sum of
 * those fields, doubled when odd, so that it spans whole frames. PictureOfField floors a shifted
 * field index into whole cycles, then walks the pattern to find which picture the remainder falls
 * in. WeavesTwoPictures and the layout code build on this. The rate helpers match a stream's frame
 * rate against the rates that 5:5 is tied to.
 */
#include "film_patterns.h"

#include <array>

namespace vorlith::insight {
namespace {

// Each array gives the fields of each picture, read in turn and repeated.
constexpr std::array<std::uint8_t, 2> kThreeTwo{3, 2};
constexpr std::array<std::uint8_t, 2> kTwoTwo{2, 2};
constexpr std::array<std::uint8_t, 4> kAdvanced{2, 3, 3, 2};
constexpr std::array<std::uint8_t, 12> kEuro{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3};
constexpr std::array<std::uint8_t, 4> kTwoTwoTwoFour{2, 2, 2, 4};
constexpr std::array<std::uint8_t, 5> kThreeTwoThreeTwoTwo{3, 2, 3, 2, 2};
constexpr std::array<std::uint8_t, 2> kFiveFive{5, 5};
constexpr std::array<std::uint8_t, 2> kSixFour{6, 4};
constexpr std::array<std::uint8_t, 2> kEightSeven{8, 7};

// Index 0 must remain 3:2, because PlainAt compares with kPatterns[0] and placements store these
// indices. Only 5:5 sets plain_at and not_at.
constexpr std::array<FilmPattern, 9> kPatterns{{
    {"3:2", kThreeTwo},
    {"2:2", kTwoTwo},
    {"2:3:3:2", kAdvanced},
    {"2:2:2:2:2:2:2:2:2:2:2:3", kEuro},
    {"2:2:2:4", kTwoTwoTwoFour},
    {"3:2:3:2:2", kThreeTwoThreeTwoTwo},
    {"5:5", kFiveFive, FieldRate::kFifty, FieldRate::kSixty},
    {"6:4", kSixFour},
    {"8:7", kEightSeven},
}};

std::int64_t FieldsOf(const FilmPattern& pattern) {
  std::int64_t sum = 0;
  for (const std::uint8_t n : pattern.fields) sum += n;
  return sum;
}

}  // namespace

FieldRate FieldRateOf(std::int64_t numerator, std::int64_t denominator) {
  // Rates beyond any stream's are no field rate, and keep the products below
  // in range.
  constexpr std::int64_t kLargest = std::int64_t{1} << 31;
  // Limiting both values to 2^31 keeps numerator * 1001 and 30000 * denominator well below the
  // int64 range.
  if (numerator <= 0 || denominator <= 0 || numerator > kLargest || denominator > kLargest) {
    return FieldRate::kUnknown;
  }
  if (numerator == 25 * denominator) return FieldRate::kFifty;
  // Both rates are compared by cross-multiplying, so 60000/2002 also matches, for example.
  if (numerator * 1001 == 30000 * denominator || numerator == 30 * denominator) {
    return FieldRate::kSixty;
  }
  return FieldRate::kUnknown;
}

bool CarriedAt(const FilmPattern& pattern, FieldRate rate) {
  // An unknown rate rules out no pattern.
  return rate == FieldRate::kUnknown || pattern.not_at != rate;
}

bool PlainAt(const FilmPattern& pattern, FieldRate rate) {
  // 3:2 counts as plain at every rate, including an unknown one.
  return pattern.text == kPatterns[0].text ||
         (rate != FieldRate::kUnknown && pattern.plain_at == rate);
}

std::span<const FilmPattern> FilmPatterns() { return kPatterns; }

int FilmPatternIndex(std::string_view text) {
  for (std::size_t i = 0; i < kPatterns.size(); ++i) {
    if (kPatterns[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

std::int64_t CycleFields(const FilmPattern& pattern) {
  const std::int64_t sum = FieldsOf(pattern);
  // For example, 3:2 sums to 5 and so has 10 fields and 5 frames, while 2:2 sums to 4 and stays 4.
  return sum % 2 == 0 ? sum : 2 * sum;
}

std::int64_t CycleFrames(const FilmPattern& pattern) { return CycleFields(pattern) / 2; }

std::int64_t PictureOfField(const FilmPlacement& placement, std::int64_t g) {
  const FilmPattern& pattern = kPatterns[static_cast<std::size_t>(placement.pattern)];
  const std::int64_t cycle = CycleFields(pattern);
  const std::int64_t shifted = g + placement.offset;
  // Floor division, so that fields before the clip's first cycle count down.
  std::int64_t cycles = shifted / cycle;
  std::int64_t within = shifted % cycle;
  if (within < 0) {
    within += cycle;
    --cycles;
  }
  // This is the pattern's picture count times the number of repeats of the pattern in a cycle, for
  // example 2 * (10 / 5) = 4 for 3:2.
  const std::int64_t pictures_per_cycle =
      static_cast<std::int64_t>(pattern.fields.size()) * (cycle / FieldsOf(pattern));
  std::int64_t picture = cycles * pictures_per_cycle;
  // The index wraps because a doubled cycle passes through the pattern twice. For example, with
  // 3:2 and within = 7, 7 - 3 leaves 4, then 4 - 2 leaves 2, which is under 3, so the base plus 2
  // is returned.
  for (std::size_t i = 0;; i = (i + 1) % pattern.fields.size()) {
    if (within < pattern.fields[i]) return picture;
    within -= pattern.fields[i];
    ++picture;
  }
}

bool WeavesTwoPictures(const FilmPlacement& placement, std::int64_t frame) {
  // Frame `frame` holds fields 2 * frame and 2 * frame + 1.
  return PictureOfField(placement, 2 * frame) != PictureOfField(placement, 2 * frame + 1);
}

}  // namespace vorlith::insight
