// The luma of a case's source pictures, and whether a field barely differs
// between two of them: the measure by which the truth calls a frame still.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlith::footage {

struct LumaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> samples;  // rows without padding
};

// The luma of every picture of a y4m file; throws std::runtime_error (the
// y4m reader's message) when the file cannot be read.
std::vector<LumaPicture> ReadLumaPictures(const std::string& path);

// The largest sum of absolute differences that an 8x8 block of a field's
// samples (8 columns of 8 rows of the field) may have for the field to
// barely differ: 2 levels a sample, below what a moving edge or a moving
// small object gives, above the last bits' noise of a decoded still camera
// picture.
inline constexpr int kStillBlockSad = 2 * 64;

// Whether no block of the field of `parity` (0 top, 1 bottom) of the two
// pictures differs by more than kStillBlockSad (blocks cut by the picture's
// edge in proportion to their samples). The pictures have one size.
bool FieldBarelyDiffers(const LumaPicture& before, const LumaPicture& after, int parity);

}  // namespace vorlith::footage
