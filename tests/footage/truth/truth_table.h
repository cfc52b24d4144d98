// The truth of a cadence case: for each frame, the source pictures its two
// fields show and what the frame is. Written and read as CSV with the
// header
//   frame,top_picture,bottom_picture,kind,phase,field_order,soft_telecine,still
// kind telecine, interlaced, progressive or still (one picture held, as a
// title card or a freeze frame); phase, for telecine only, the
// cycle position (frame % 5) of the first frame of the pair that the
// telecine pattern weaves; field_order top or bottom (empty for
// progressive); soft_telecine and still 0 or 1.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlith::footage {

enum class TruthKind { kTelecine, kInterlaced, kProgressive, kStill };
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

  // The frame's two fields show different pictures.
  bool woven() const { return top_picture != bottom_picture; }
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
