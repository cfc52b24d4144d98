#include "numbered_code.h"

#include <map>
#include <stdexcept>
#include <string>

#include "truth_table.h"

namespace vorlith::footage {
namespace {

constexpr int kBandWidth = 8;
constexpr int kLeadingBands = 4;  // white, white, black, black
// Band levels well inside black and white, and the least difference
// between a bit's band and its inverse that tells the bit.
constexpr int kWhiteAtLeast = 160;
constexpr int kBlackAtMost = 96;
constexpr int kBitContrast = 64;
// Band levels of a code shown alone: a fifth of another picture's code
// mixed in moves a band 51 levels off black or white.
constexpr int kCleanBlackAtMost = 32;
constexpr int kCleanWhiteAtLeast = 223;
constexpr int kBands = kCodeWidth / kBandWidth;

// The mean of a band's middle samples: codecs blur the edges between bands.
int BandLevel(std::span<const std::uint8_t> row, int band) {
  const int middle = band * kBandWidth + kBandWidth / 2;
  return (row[middle - 2] + row[middle - 1] + row[middle] + row[middle + 1]) / 4;
}

const char* const kNumberNames[kCodeBlocks] = {"picture number", "cadence input number",
                                               "cadence output number"};

}  // namespace

std::optional<int> ReadRowCode(std::span<const std::uint8_t> row) {
  if (row.size() < static_cast<std::size_t>(kCodeWidth)) return std::nullopt;
  if (BandLevel(row, 0) < kWhiteAtLeast || BandLevel(row, 1) < kWhiteAtLeast ||
      BandLevel(row, 2) > kBlackAtMost || BandLevel(row, 3) > kBlackAtMost) {
    return std::nullopt;
  }
  int value = 0;
  for (int bit = 0; bit < kCodeBits; ++bit) {
    const int level = BandLevel(row, kLeadingBands + 2 * bit);
    const int inverse = BandLevel(row, kLeadingBands + 2 * bit + 1);
    if (level - inverse >= kBitContrast) {
      value |= 1 << bit;
    } else if (inverse - level < kBitContrast) {
      return std::nullopt;
    }
  }
  return value;
}

bool RowIsClean(std::span<const std::uint8_t> row) {
  if (row.size() < static_cast<std::size_t>(kCodeWidth)) return false;
  for (int band = 0; band < kBands; ++band) {
    const int level = BandLevel(row, band);
    if (level > kCleanBlackAtMost && level < kCleanWhiteAtLeast) return false;
  }
  return true;
}

FieldNumbers ReadFieldNumbers(const std::uint8_t* luma, std::ptrdiff_t pitch, int parity,
                              bool blends) {
  int numbers[kCodeBlocks] = {};
  for (int block = 0; block < kCodeBlocks; ++block) {
    const bool blend_here = blends && block == 0;
    std::map<int, int> votes;
    for (int row = block * kCodeBlockRows + parity; row < (block + 1) * kCodeBlockRows; row += 2) {
      const std::span<const std::uint8_t> samples(luma + row * pitch,
                                                  static_cast<std::size_t>(kCodeWidth));
      const auto value = ReadRowCode(samples);
      if (value && (!blend_here || RowIsClean(samples))) ++votes[*value];
    }
    constexpr int kFieldRows = kCodeBlockRows / 2;
    int best = -1, best_votes = 0;
    for (const auto& [value, count] : votes) {
      if (count > best_votes) best = value, best_votes = count;
    }
    if (blend_here && 4 * best_votes < 3 * kFieldRows) {
      numbers[block] = kBlendedPicture;
      continue;
    }
    if (4 * best_votes < 3 * kFieldRows) {
      throw std::runtime_error(std::string("the ") + (parity == 0 ? "top" : "bottom") +
                               " field's " + kNumberNames[block] + " is unreadable (" +
                               std::to_string(best_votes) + " of " + std::to_string(kFieldRows) +
                               " rows agree)");
    }
    numbers[block] = best;
  }
  return {numbers[0], numbers[1], numbers[2]};
}

}  // namespace vorlith::footage
