#include "field_evidence.h"

#include <cstring>

namespace vorlith::insight {
namespace {

constexpr int kBlockSize = 8;
constexpr int kBandRows = 24;
// The first of the three rows of each band that are looked at.
constexpr int kTopRowOfBand = 4;

}  // namespace

SampledRows SampledRowsOf(const LumaRows& luma) {
  SampledRows rows;
  constexpr int kRowsNeeded = kTopRowOfBand + 3;
  rows.bands = luma.width > 0 && luma.height >= kRowsNeeded
                   ? (luma.height - kRowsNeeded) / kBandRows + 1
                   : 0;
  rows.blocks_across = rows.bands > 0 ? luma.width / kBlockSize : 0;
  // No pointer into a plane too small for a band.
  if (rows.bands > 0) rows.first_top = luma.data + kTopRowOfBand * luma.pitch;
  rows.band_pitch = kBandRows * std::ptrdiff_t{luma.pitch};
  rows.field_pitch = luma.pitch;
  return rows;
}

std::size_t SavedBytesOf(const SampledRows& rows) {
  return static_cast<std::size_t>(rows.bands * 2 * rows.blocks_across * kBlockSize);
}

std::int64_t EvidenceBlocksOf(std::int32_t width, std::int32_t height) {
  const SampledRows rows = SampledRowsOf({nullptr, 0, width, height});
  return rows.bands * rows.blocks_across;
}

FieldEvidenceMeter::FieldEvidenceMeter(ProcessorLevels levels)
    : measure_(EvidenceFormsFor(levels).Widest().measure) {}

std::optional<EvidenceCounts> FieldEvidenceMeter::Measure(const LumaRows& luma) {
  const SampledRows rows = SampledRowsOf(luma);
  const auto width = static_cast<std::size_t>(rows.blocks_across * kBlockSize);
  if (luma.width == width_ && luma.height == height_) return measure_(rows, saved_.data());
  // A first plane, or a new size: keep its rows for the next one.
  width_ = luma.width;
  height_ = luma.height;
  saved_.resize(SavedBytesOf(rows));
  for (std::int64_t band = 0; band < rows.bands; ++band) {
    const std::uint8_t* top = rows.first_top + band * rows.band_pitch;
    std::uint8_t* saved = saved_.data() + band * 2 * width;
    std::memcpy(saved, top, width);
    std::memcpy(saved + width, top + rows.field_pitch, width);
  }
  return std::nullopt;
}

}  // namespace vorlith::insight
