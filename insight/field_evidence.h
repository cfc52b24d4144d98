// The evidence a frame's luma gives against the previous frame's, field by
// field: how much of each field moved, which field of a woven frame came
// first, whether the frame's own fields were taken at one moment, and
// whether one of them was taken with the previous frame's other field. Only
// three rows of every 24 are looked at, and two kept (see
// field_evidence_forms.h), so that the measure costs little beside reading
// the frame at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "field_evidence_forms.h"

namespace vorlith::insight {

// A view of a plane of 8-bit samples; it owns nothing. Row r begins at
// data + r * pitch (a negative pitch for rows stored at falling addresses)
// and holds `width` samples.
struct LumaRows {
  const std::uint8_t* data = nullptr;
  std::ptrdiff_t pitch = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The rows of `luma` that the evidence looks at: three of every 24-row band
// (the last one may be cut short after them), whole blocks of 8 samples
// only; and the bytes that keeping them takes.
SampledRows SampledRowsOf(const LumaRows& luma);
std::size_t SavedBytesOf(const SampledRows& rows);

// The blocks that the evidence of a plane of this size looks at.
std::int64_t EvidenceBlocksOf(std::int32_t width, std::int32_t height);

class FieldEvidenceMeter {
 public:
  // Measures with the widest form that `levels` allow.
  explicit FieldEvidenceMeter(ProcessorLevels levels);
  explicit FieldEvidenceMeter(EvidenceFunction measure) : measure_(measure) {}

  // The evidence of `luma` against the plane measured before it, whose
  // sampled rows the meter kept; nothing for the first plane, nor for one
  // of another size than the one before. Keeps the sampled rows of `luma`
  // and no reference to it.
  std::optional<EvidenceCounts> Measure(const LumaRows& luma);

 private:
  EvidenceFunction measure_;
  std::vector<std::uint8_t> saved_;
  std::int32_t width_ = -1;
  std::int32_t height_ = -1;
};

}  // namespace vorlith::insight
