// The truth of a cadence case: for each frame, the source pictures its two
// fields show and what the frame is. Written and read as CSV with the
// header
//   frame,top_picture,bottom_picture,kind,phase,field_order,soft_telecine,still,
//   pattern,film_offset,video_share
// kind telecine, interlaced, progressive, still (one picture held, as a
// title card or a freeze frame), blended (fields that mix two pictures, as
// a standards conversion by blending makes them) or hybrid (film with
// woven video over a band of it); a blended field's picture is -1; phase,
// for 3:2 film only, the cycle position (frame % 5) of the first frame of
// the pair that the telecine pattern weaves; field_order top or bottom
// (empty for progressive); soft_telecine and still 0 or 1; pattern and
// film_offset, for film (telecine and hybrid), the film's pattern as
// FilmPatterns() names it and its placement's offset (field g of the clip,
// 2 * frame for a frame's first field in the field order, falls on field
// (g + film_offset) % CycleFields of the pattern's cycle); video_share,
// for hybrid only, the share of the picture's rows that the video covers.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlith::footage {

enum class TruthKind { kTelecine, kInterlaced, kProgressive, kStill, kBlended, kHybrid };

// The picture of a field that mixes two pictures.
inline constexpr int kBlendedPicture = -1;
enum class FieldOrder { kNone, kTop, kBottom };

struct TruthRow {
  std::int64_t frame = 0;
  int top_picture = 0;
  int bottom_picture = 0;
  TruthKind kind = TruthKind::kProgressive;
  std::optional<int> phase;
  FieldOrder field_order = FieldOrder::kNone;
  bool soft_telecine = false;
  // Nothing moved since the previous frame: each field shows the picture
  // the same field of that frame showed, or one that barely differs.
  bool still = false;
  std::string pattern;  // film only: "3:2", "2:2", ...
  std::optional<std::int64_t> film_offset;
  std::optional<double> video_share;  // hybrid only

  // The frame's two fields show two moments: different pictures, a blend
  // (no two blends of a conversion are alike), or the video of a hybrid
  // frame, which moves in every field.
  bool woven() const {
    return top_picture != bottom_picture || top_picture == kBlendedPicture ||
           kind == TruthKind::kHybrid;
  }
  // The frame is film laid out by a pattern.
  bool film() const { return kind == TruthKind::kTelecine || kind == TruthKind::kHybrid; }
  bool operator==(const TruthRow&) const = default;
};

std::string_view TruthKindName(TruthKind kind);
std::string_view FieldOrderName(FieldOrder order);  // "" for kNone
std::optional<TruthKind> TruthKindNamed(std::string_view name);
std::optional<FieldOrder> FieldOrderNamed(std::string_view name);

extern const char kTruthCsvHeader[];

void WriteTruthCsv(const std::vector<TruthRow>& rows, std::ostream& out);

// Reads what WriteTruthCsv wrote; throws std::runtime_error naming the line
// for anything else (another header, a missing or malformed field, frames
// out of order).
std::vector<TruthRow> ReadTruthCsv(std::istream& in);

}  // namespace vorlith::footage
