// The AVX2 form of the field evidence kernel: one 32-byte vector holds four
// blocks. The last one to three blocks of a band are read and written with
// masked moves, which never touch the lanes left out; those lanes read as
// zero, where every test fails. Every sum fits the low 32 bits of its 64-bit
// lane and the high halves are zero, so the 32-bit comparisons hold in the
// low halves and fail in the high ones.
#include <immintrin.h>

#include "field_evidence_loop.h"

namespace vorlith::insight {
namespace {

struct Avx2Accumulator {
  static constexpr int kBlocks = 4;

  __m256i top_moved = _mm256_setzero_si256();
  __m256i bottom_moved = _mm256_setzero_si256();
  __m256i moved = _mm256_setzero_si256();
  __m256i top_first = _mm256_setzero_si256();
  __m256i bottom_first = _mm256_setzero_si256();
  __m256i together = _mm256_setzero_si256();
  __m256i top_across = _mm256_setzero_si256();
  __m256i bottom_across = _mm256_setzero_si256();
  __m256i combed = _mm256_setzero_si256();
  __m256i top_motion = _mm256_setzero_si256();  // 64-bit lanes
  __m256i bottom_motion = _mm256_setzero_si256();

  void Measure(__m256i top, __m256i bottom, __m256i next_top, __m256i saved_top,
               __m256i saved_bottom) {
    const __m256i margin = _mm256_set1_epi32(kWeaveMargin);
    const __m256i top_sad = _mm256_sad_epu8(top, saved_top);
    const __m256i bottom_sad = _mm256_sad_epu8(bottom, saved_bottom);
    const __m256i own = _mm256_sad_epu8(top, bottom);
    const __m256i same_field = _mm256_sad_epu8(top, next_top);
    const __m256i weave_a = _mm256_sad_epu8(top, saved_bottom);
    const __m256i weave_b = _mm256_sad_epu8(saved_top, bottom);
    // Each block's samples 0-6 beside its samples 1-7: the last sample of
    // both is cleared, so that it adds nothing.
    const __m256i first_seven = _mm256_and_si256(top, _mm256_set1_epi64x(0x00ffffffffffffff));
    // The activity is the sum of |t[i] - t[i+1]| over a block's 7 neighbouring pairs, since
    // shifting each 64-bit lane right by 8 lines sample i + 1 up under sample i and the cleared
    // top byte meets the zero shifted in.
    const __m256i activity = _mm256_sad_epu8(first_seven, _mm256_srli_epi64(top, 8));
    // The per-block motion floor; for example same field 40 and activity 120 give 24 + (160 >> 3)
    // = 44, so a top motion of 50 counts as moved and one of 44 does not.
    const __m256i floor =
        _mm256_add_epi32(_mm256_set1_epi32(kMotionFloor),
                         _mm256_srli_epi32(_mm256_add_epi32(same_field, activity), kDetailShift));
    // The motion sums stay in full 64-bit lanes because they grow over every band of the frame,
    // unlike the per-call sums and the counts.
    top_motion = _mm256_add_epi64(top_motion, top_sad);
    bottom_motion = _mm256_add_epi64(bottom_motion, bottom_sad);
    const __m256i top_test = _mm256_cmpgt_epi32(top_sad, floor);
    const __m256i bottom_test = _mm256_cmpgt_epi32(bottom_sad, floor);
    const __m256i moved_test = _mm256_or_si256(top_test, bottom_test);
    const __m256i nearer_weave = _mm256_min_epi32(weave_a, weave_b);
    // A true comparison is all ones, which is -1 in the low 32-bit half, so subtracting it adds
    // one to that block's count.
    top_moved = _mm256_sub_epi32(top_moved, top_test);
    bottom_moved = _mm256_sub_epi32(bottom_moved, bottom_test);
    moved = _mm256_sub_epi32(moved, moved_test);
    // Counts top first where weave B exceeds weave A by more than the margin; for example weave A
    // 30 and weave B 50 count, since 50 > 46, but weave B 46 would not.
    top_first = _mm256_sub_epi32(
        top_first, _mm256_and_si256(
                       moved_test, _mm256_cmpgt_epi32(weave_b, _mm256_add_epi32(weave_a, margin))));
    bottom_first = _mm256_sub_epi32(
        bottom_first,
        _mm256_and_si256(moved_test,
                         _mm256_cmpgt_epi32(weave_a, _mm256_add_epi32(weave_b, margin))));
    // Counts together where both weaves exceed the frame's own weave by more than the margin, by
    // testing the smaller of the two.
    together = _mm256_sub_epi32(
        together, _mm256_and_si256(
                      moved_test, _mm256_cmpgt_epi32(nearer_weave, _mm256_add_epi32(own, margin))));
    // Counts top across only where weave A is below both the own weave and weave B by more than
    // the margin, by testing the smaller of those two against it.
    top_across = _mm256_sub_epi32(
        top_across,
        _mm256_and_si256(moved_test, _mm256_cmpgt_epi32(_mm256_min_epi32(own, weave_b),
                                                        _mm256_add_epi32(weave_a, margin))));
    bottom_across = _mm256_sub_epi32(
        bottom_across,
        _mm256_and_si256(moved_test, _mm256_cmpgt_epi32(_mm256_min_epi32(own, weave_a),
                                                        _mm256_add_epi32(weave_b, margin))));
    const __m256i comb_margin = _mm256_set1_epi32(kCombMargin);
    combed = _mm256_sub_epi32(
        combed, _mm256_and_si256(moved_test, _mm256_cmpgt_epi32(
                                                 own, _mm256_add_epi32(same_field, comb_margin))));
  }

  void Add(const std::uint8_t* top, const std::uint8_t* bottom, const std::uint8_t* next_top,
           std::uint8_t* saved_top, std::uint8_t* saved_bottom, int blocks) {
    // With all four blocks present, the 32 bytes of each row are read unaligned.
    if (blocks == kBlocks) {
      const auto* t = reinterpret_cast<const __m256i*>(top);
      const auto* b = reinterpret_cast<const __m256i*>(bottom);
      const auto* u = reinterpret_cast<const __m256i*>(next_top);
      auto* st = reinterpret_cast<__m256i*>(saved_top);
      auto* sb = reinterpret_cast<__m256i*>(saved_bottom);
      const __m256i current_top = _mm256_loadu_si256(t);
      const __m256i current_bottom = _mm256_loadu_si256(b);
      Measure(current_top, current_bottom, _mm256_loadu_si256(u), _mm256_loadu_si256(st),
              _mm256_loadu_si256(sb));
      // The saved rows are overwritten only after Measure has read them, so the previous frame's
      // rows are used once and then replaced.
      _mm256_storeu_si256(st, current_top);
      _mm256_storeu_si256(sb, current_bottom);
      return;
    }
    // Lane i is all ones only where i < blocks; for example blocks = 3 selects lanes 0 to 2, and
    // lane 3 is neither read nor written.
    const __m256i lanes =
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(blocks), _mm256_setr_epi64x(0, 1, 2, 3));
    const auto* t = reinterpret_cast<const long long*>(top);
    const auto* b = reinterpret_cast<const long long*>(bottom);
    const auto* u = reinterpret_cast<const long long*>(next_top);
    auto* st = reinterpret_cast<long long*>(saved_top);
    auto* sb = reinterpret_cast<long long*>(saved_bottom);
    const __m256i current_top = _mm256_maskload_epi64(t, lanes);
    const __m256i current_bottom = _mm256_maskload_epi64(b, lanes);
    Measure(current_top, current_bottom, _mm256_maskload_epi64(u, lanes),
            _mm256_maskload_epi64(st, lanes), _mm256_maskload_epi64(sb, lanes));
    _mm256_maskstore_epi64(st, lanes, current_top);
    _mm256_maskstore_epi64(sb, lanes, current_bottom);
  }

  // Adds only the low 32-bit half of each 64-bit lane, elements 0, 2, 4 and 6, where the counts
  // are kept; the high halves stay zero.
  static std::int64_t Lanes32(__m256i v) {
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return std::int64_t{lanes[0]} + lanes[2] + lanes[4] + lanes[6];
  }
  static std::int64_t Lanes64(__m256i v) {
    alignas(32) std::int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
  }

  // Leaves `blocks` at zero; MeasureFieldsWith sets it from the band and block counts.
  EvidenceCounts Total() const {
    EvidenceCounts counts;
    counts.top_moved = Lanes32(top_moved);
    counts.bottom_moved = Lanes32(bottom_moved);
    counts.moved = Lanes32(moved);
    counts.top_first = Lanes32(top_first);
    counts.bottom_first = Lanes32(bottom_first);
    counts.together = Lanes32(together);
    counts.top_across = Lanes32(top_across);
    counts.bottom_across = Lanes32(bottom_across);
    counts.combed = Lanes32(combed);
    counts.top_motion = Lanes64(top_motion);
    counts.bottom_motion = Lanes64(bottom_motion);
    return counts;
  }
};

}  // namespace

// `saved` must hold SavedBytesOf(rows) bytes in the layout SampledRows gives, and on return it
// holds this frame's sampled rows.
EvidenceCounts MeasureFieldsAvx2(const SampledRows& rows, std::uint8_t* saved) {
  return MeasureFieldsWith<Avx2Accumulator>(rows, saved);
}

}  // namespace vorlith::insight
