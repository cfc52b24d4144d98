// The interchangeable forms of the field evidence kernel and the one place
// that chooses among them. Every form gives the same counts as the scalar
// reference and leaves the same bytes in the saved rows; they differ only in
// the instructions they use.
//
// The kernel looks at three rows of every 24-row band of a luma plane, rows
// 24b + 4 and 24b + 6 of the top field and 24b + 5 of the bottom one between
// them (so that it costs a few percent of reading the frame at all), in
// blocks of 8 samples on the same 8-column grid as the combed block scan.
// For each block it takes six sums of absolute differences over its 8
// columns, with t, b and u the current frame's rows 24b + 4, 24b + 5 and
// 24b + 6 and t', b' the previous frame's first two:
//   top motion     |t - t'|      bottom motion  |b - b'|
//   own weave      |t - b|       the fields of this frame side by side
//   same field     |t - u|       the next row of the same field
//   weave A        |t - b'|      this top beside the previous bottom
//   weave B        |t' - b|      the previous top beside this bottom
// and the block's detail, the same field sum plus the differences between
// neighbouring samples of t (its 7 pairs), and then copies t and b over t'
// and b', so that the saved rows are the current frame's for the next call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlith::insight {

// A block of one field moved when its motion exceeds kMotionFloor (8
// samples that differ by 3 on average) plus its detail shifted right by
// kDetailShift. Requantisation changes a detailed block more than a flat
// one: where the coder starts a new group of pictures, a still picture's
// detailed blocks change by up to a fifth of their detail at the rates of
// DVDs and broadcasts (measured on camera pictures held for 100 frames in
// MPEG-2 and H.264 at 480 to 1080 lines), flat ones by less than the floor.
// A moving edge changes a block by about its detail or more.
inline constexpr int kMotionFloor = 24;
inline constexpr int kDetailShift = 3;
// A weave is told nearer in time than another when its sum is smaller by
// more than this.
inline constexpr int kWeaveMargin = 16;
// A block combs when its own weave exceeds its same field sum by more than
// this: the row test of the combed block scan, on one row.
inline constexpr int kCombMargin = 20;

// What the sampled rows of one frame hold against the previous frame's.
// Every block counts in `blocks`; the other counts are of blocks where:
struct EvidenceCounts {
  std::int64_t blocks = 0;
  // The motion floor: kMotionFloor + (detail >> kDetailShift).
  std::int64_t top_moved = 0;     // top motion > the motion floor
  std::int64_t bottom_moved = 0;  // bottom motion > the motion floor
  std::int64_t moved = 0;         // either
  // Of the moved blocks: weave A nearer than weave B (the top field of a
  // woven frame comes first) ...
  std::int64_t top_first = 0;
  // ... weave B nearer than weave A (the bottom field comes first) ...
  std::int64_t bottom_first = 0;
  // ... the frame's own fields nearer each other than either weave: taken
  // at one moment, as a progressive picture's are ...
  std::int64_t together = 0;
  // ... the frame's own weave combing: own weave > same field +
  // kCombMargin. Combing that stands still (fine detail) is left out.
  std::int64_t combed = 0;
  // The sums of the motions, for a picture of the run.
  std::int64_t top_motion = 0;
  std::int64_t bottom_motion = 0;
  // Of the moved blocks, those where weave A is nearer than both the
  // frame's own weave and weave B: this top field and the previous frame's
  // bottom one were taken at one moment, as where each frame holds the
  // second field of one picture and the first of the next (the top field
  // first) ...
  std::int64_t top_across = 0;
  // ... weave B nearer than both the own weave and weave A: the bottom
  // field and the previous frame's top one were (the bottom field first).
  std::int64_t bottom_across = 0;

  friend bool operator==(const EvidenceCounts&, const EvidenceCounts&) = default;
};

// The sampled rows of a plane: band b's top row starts at
// first_top + b * band_pitch, its bottom row `field_pitch` bytes after it
// and the next top row `field_pitch` bytes after that; each has
// blocks_across * 8 samples. The saved rows are contiguous:
// band b's top row at saved + b * 16 * blocks_across, its bottom row after.
struct SampledRows {
  const std::uint8_t* first_top = nullptr;
  std::ptrdiff_t band_pitch = 0;
  std::ptrdiff_t field_pitch = 0;
  std::int64_t bands = 0;
  std::int64_t blocks_across = 0;
};

using EvidenceFunction = EvidenceCounts (*)(const SampledRows& rows, std::uint8_t* saved);

// The reference: a plain loop that defines the result.
EvidenceCounts MeasureFieldsScalar(const SampledRows& rows, std::uint8_t* saved);

#if defined(VORLITH_X86_EVIDENCE_FORMS)
// One vector holds 2 (SSE2) or 4 (AVX2) blocks.
EvidenceCounts MeasureFieldsSse2(const SampledRows& rows, std::uint8_t* saved);
EvidenceCounts MeasureFieldsAvx2(const SampledRows& rows, std::uint8_t* saved);
#endif

struct EvidenceForm {
  const char* name;
  EvidenceFunction measure;
};

// What the processor can run, as the caller learned it from the operating
// system.
struct ProcessorLevels {
  bool sse2 = false;
  bool avx2 = false;
};

// The forms that `levels` allow, narrowest first, so the last is the widest.
struct EvidenceFormList {
  static constexpr int kCapacity = 3;
  EvidenceForm forms[kCapacity];
  int count = 0;

  const EvidenceForm& Widest() const { return forms[count - 1]; }
};

EvidenceFormList EvidenceFormsFor(ProcessorLevels levels);

}  // namespace vorlith::insight
