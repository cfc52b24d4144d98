// The numbers that the rows of a numbered clip carry, read back from its
// decoded luma. make-cases.sh writes them (its band_code): each row holds a
// number as 8-sample bands of black and white, two white and two black
// bands first, then 14 bits from the lowest, each as a band of the bit and
// a band of its inverse. A 256x96 frame holds three numbers, in rows 0-31,
// 32-63 and 64-95; each field of a frame carries its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vorlith::footage {

inline constexpr int kCodeWidth = 256;
inline constexpr int kCodeBlockRows = 32;
inline constexpr int kCodeBlocks = 3;
inline constexpr int kCodeHeight = kCodeBlockRows * kCodeBlocks;
inline constexpr int kCodeBits = 14;

// What one field of a numbered frame carries.
struct FieldNumbers {
  int picture = 0;         // the source picture it shows
  int cadence_input = 0;   // the frame the cadence step took it from
  int cadence_output = 0;  // the frame the cadence step made
  bool operator==(const FieldNumbers&) const = default;
};

// The number a row of kCodeWidth luma samples carries, or none when the row
// does not read as a code (its leading bands wrong, or a bit's two bands too
// alike to tell).
std::optional<int> ReadRowCode(std::span<const std::uint8_t> row);

// Whether every band of a row is near black or white, as a code shown
// alone is after coding; a mix of two pictures' codes leaves the bands
// where they differ between the two.
bool RowIsClean(std::span<const std::uint8_t> row);

// The numbers of the field of `parity` (0 top, 1 bottom) of a kCodeWidth x
// kCodeHeight luma frame with rows `pitch` bytes apart. A number is taken
// when at least three quarters of the field's rows in its block read it;
// otherwise throws std::runtime_error saying which number is unreadable.
// With `blends`, a picture number that three quarters of the rows do not
// read cleanly (RowIsClean) is a blend of two: kBlendedPicture.
FieldNumbers ReadFieldNumbers(const std::uint8_t* luma, std::ptrdiff_t pitch, int parity,
                              bool blends = false);

}  // namespace vorlith::footage
