// Film carried in fields: each picture of the film is shown for a number of
// fields in turn, and the run of those numbers repeats. 3:2 is NTSC
// telecine (three fields of one picture, two of the next); 2:2 is film
// shown at the field rate, one picture a frame, which weaves every frame
// when its pictures start on a frame's second field; 2:3:3:2 is the
// advanced pulldown of 24p camcorders; eleven 2s and a 3 carry 24
// pictures a second in 50 fields; 5:5, 6:4 and 8:7 hold slower film; and
// so on. A segment's film is one of these patterns laid over its fields
// from some offset; which picture each field shows then tells which frames
// weave two pictures, which repeat a field, and which frames an inverse
// telecine keeps.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorlith::insight {

// The field rate of the stream a clip's film is carried in: 50 fields a
// second (PAL), about 60 (NTSC's 59.94, or 60), or not known.
enum class FieldRate : std::uint8_t { kUnknown, kFifty, kSixty };

// The field rate of a stream of `numerator`/`denominator` frames a second:
// kFifty at 25, kSixty at 30000/1001 or 30, kUnknown otherwise.
FieldRate FieldRateOf(std::int64_t numerator, std::int64_t denominator);

struct FilmPattern {
  std::string_view text;                 // "3:2", "2:3:3:2", ...
  std::span<const std::uint8_t> fields;  // fields per picture, in turn
  // The field rate at which the pattern is as plain as 3:2, and the one it
  // is never found at, or kUnknown where none: 5:5 carries 10 pictures a
  // second in 50 fields, and in 60 is field for field what 3:2 makes of
  // film on twos, which is how such film is made.
  FieldRate plain_at = FieldRate::kUnknown;
  FieldRate not_at = FieldRate::kUnknown;
};

// Whether a clip at field rate `rate` may carry `pattern` (any pattern
// where the rate is not known), and whether it is as plain there as 3:2.
bool CarriedAt(const FilmPattern& pattern, FieldRate rate);
bool PlainAt(const FilmPattern& pattern, FieldRate rate);

// The patterns the finder knows, 3:2 first.
std::span<const FilmPattern> FilmPatterns();

// The index of the pattern whose text is `text` in FilmPatterns(), or -1.
int FilmPatternIndex(std::string_view text);

// The fields of one whole cycle of `pattern`: the sum of its fields, twice
// that where the sum is odd, so that a cycle is a whole number of frames.
std::int64_t CycleFields(const FilmPattern& pattern);
std::int64_t CycleFrames(const FilmPattern& pattern);

// A pattern laid over a clip's fields. Field g of the clip is the frame
// g / 2's first field (in the segment's field order) where g is even, its
// second where g is odd; it falls on field (g + offset) % CycleFields of the
// pattern's cycle, counted from the first field of the cycle's first
// picture.
struct FilmPlacement {
  int pattern = 0;  // index into FilmPatterns()
  std::int64_t offset = 0;

  friend bool operator==(const FilmPlacement&, const FilmPlacement&) = default;
};

// The picture field `g` of the clip shows, counted so that pictures of
// later fields have higher numbers (a cycle's first picture is a multiple
// of the pictures in a cycle).
std::int64_t PictureOfField(const FilmPlacement& placement, std::int64_t g);

// Whether frame `frame`'s two fields show two pictures.
bool WeavesTwoPictures(const FilmPlacement& placement, std::int64_t frame);

}  // namespace vorlith::insight
