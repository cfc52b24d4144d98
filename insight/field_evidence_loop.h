// The band and block loops shared by the forms of the field evidence kernel.
//
// Each form supplies an accumulator type that measures up to
// Accumulator::kBlocks adjacent blocks at once. The type lives in an
// anonymous namespace of the form's own source file, so every instantiation
// of this template is private to a file compiled with that form's target
// flags and can never be merged with a copy built for another instruction
// set. For the same reason nothing here calls an out-of-line standard
// library template.
//
//   static constexpr int kBlocks;
//   // Measures `blocks` (1..kBlocks) blocks from the given row starts and
//   // copies the current rows over the saved ones; touches no byte past
//   // block `blocks - 1`.
//   void Add(const std::uint8_t* top, const std::uint8_t* bottom,
//            const std::uint8_t* next_top, std::uint8_t* saved_top,
//            std::uint8_t* saved_bottom, int blocks);
//   // Everything but `blocks`.
//   EvidenceCounts Total() const;
#pragma once

#include "field_evidence_forms.h"

namespace vorlith::insight {

template <class Accumulator>
EvidenceCounts MeasureFieldsWith(const SampledRows& rows, std::uint8_t* saved) {
  constexpr int kBlockSize = 8;
  Accumulator accumulator;
  const std::int64_t width = rows.blocks_across * kBlockSize;
  for (std::int64_t band = 0; band < rows.bands; ++band) {
    const std::uint8_t* top = rows.first_top + band * rows.band_pitch;
    const std::uint8_t* bottom = top + rows.field_pitch;
    const std::uint8_t* next_top = bottom + rows.field_pitch;
    std::uint8_t* saved_top = saved + band * 2 * width;
    std::uint8_t* saved_bottom = saved_top + width;
    for (std::int64_t first = 0; first < rows.blocks_across; first += Accumulator::kBlocks) {
      const std::int64_t left = rows.blocks_across - first;
      const int blocks =
          left < Accumulator::kBlocks ? static_cast<int>(left) : Accumulator::kBlocks;
      const std::int64_t x = first * kBlockSize;
      accumulator.Add(top + x, bottom + x, next_top + x, saved_top + x, saved_bottom + x, blocks);
    }
  }
  EvidenceCounts counts = accumulator.Total();
  counts.blocks = rows.bands * rows.blocks_across;
  return counts;
}

}  // namespace vorlith::insight
