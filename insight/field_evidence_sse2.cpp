// The SSE2 form of the field evidence kernel: one 16-byte vector holds two
// blocks, and psadbw sums each 8-byte half on its own. A lone last block is
// read and written with 8-byte moves. Every sum fits the low 32 bits of its
// 64-bit lane and the high halves are zero, so the 32-bit comparisons hold
// in the low halves and fail in the high ones.
#include <emmintrin.h>

#include "field_evidence_loop.h"

namespace vorlith::insight {
namespace {

struct Sse2Accumulator {
  static constexpr int kBlocks = 2;

  __m128i top_moved = _mm_setzero_si128();
  __m128i bottom_moved = _mm_setzero_si128();
  __m128i moved = _mm_setzero_si128();
  __m128i top_first = _mm_setzero_si128();
  __m128i bottom_first = _mm_setzero_si128();
  __m128i together = _mm_setzero_si128();
  __m128i top_across = _mm_setzero_si128();
  __m128i bottom_across = _mm_setzero_si128();
  __m128i combed = _mm_setzero_si128();
  __m128i top_motion = _mm_setzero_si128();  // 64-bit lanes
  __m128i bottom_motion = _mm_setzero_si128();

  void Measure(__m128i top, __m128i bottom, __m128i next_top, __m128i saved_top,
               __m128i saved_bottom) {
    const __m128i margin = _mm_set1_epi32(kWeaveMargin);
    const __m128i top_sad = _mm_sad_epu8(top, saved_top);
    const __m128i bottom_sad = _mm_sad_epu8(bottom, saved_bottom);
    const __m128i own = _mm_sad_epu8(top, bottom);
    const __m128i same_field = _mm_sad_epu8(top, next_top);
    const __m128i weave_a = _mm_sad_epu8(top, saved_bottom);
    const __m128i weave_b = _mm_sad_epu8(saved_top, bottom);
    // Each block's samples 0-6 beside its samples 1-7: the last sample of
    // both is cleared, so that it adds nothing.
    const __m128i first_seven = _mm_and_si128(top, _mm_set1_epi64x(0x00ffffffffffffff));
    const __m128i activity = _mm_sad_epu8(first_seven, _mm_srli_epi64(top, 8));
    const __m128i floor =
        _mm_add_epi32(_mm_set1_epi32(kMotionFloor),
                      _mm_srli_epi32(_mm_add_epi32(same_field, activity), kDetailShift));
    top_motion = _mm_add_epi64(top_motion, top_sad);
    bottom_motion = _mm_add_epi64(bottom_motion, bottom_sad);
    const __m128i top_test = _mm_cmpgt_epi32(top_sad, floor);
    const __m128i bottom_test = _mm_cmpgt_epi32(bottom_sad, floor);
    const __m128i moved_test = _mm_or_si128(top_test, bottom_test);
    // The sums are below 2^15, so the signed 16-bit minimum is theirs.
    const __m128i nearer_weave = _mm_min_epi16(weave_a, weave_b);
    top_moved = _mm_sub_epi32(top_moved, top_test);
    bottom_moved = _mm_sub_epi32(bottom_moved, bottom_test);
    moved = _mm_sub_epi32(moved, moved_test);
    top_first = _mm_sub_epi32(
        top_first,
        _mm_and_si128(moved_test, _mm_cmpgt_epi32(weave_b, _mm_add_epi32(weave_a, margin))));
    bottom_first = _mm_sub_epi32(
        bottom_first,
        _mm_and_si128(moved_test, _mm_cmpgt_epi32(weave_a, _mm_add_epi32(weave_b, margin))));
    together = _mm_sub_epi32(
        together,
        _mm_and_si128(moved_test, _mm_cmpgt_epi32(nearer_weave, _mm_add_epi32(own, margin))));
    top_across = _mm_sub_epi32(
        top_across, _mm_and_si128(moved_test, _mm_cmpgt_epi32(_mm_min_epi16(own, weave_b),
                                                              _mm_add_epi32(weave_a, margin))));
    bottom_across = _mm_sub_epi32(
        bottom_across, _mm_and_si128(moved_test, _mm_cmpgt_epi32(_mm_min_epi16(own, weave_a),
                                                                 _mm_add_epi32(weave_b, margin))));
    const __m128i comb_margin = _mm_set1_epi32(kCombMargin);
    combed = _mm_sub_epi32(
        combed,
        _mm_and_si128(moved_test, _mm_cmpgt_epi32(own, _mm_add_epi32(same_field, comb_margin))));
  }

  void Add(const std::uint8_t* top, const std::uint8_t* bottom, const std::uint8_t* next_top,
           std::uint8_t* saved_top, std::uint8_t* saved_bottom, int blocks) {
    const auto* t = reinterpret_cast<const __m128i*>(top);
    const auto* b = reinterpret_cast<const __m128i*>(bottom);
    const auto* u = reinterpret_cast<const __m128i*>(next_top);
    auto* st = reinterpret_cast<__m128i*>(saved_top);
    auto* sb = reinterpret_cast<__m128i*>(saved_bottom);
    if (blocks == kBlocks) {
      const __m128i current_top = _mm_loadu_si128(t);
      const __m128i current_bottom = _mm_loadu_si128(b);
      Measure(current_top, current_bottom, _mm_loadu_si128(u), _mm_loadu_si128(st),
              _mm_loadu_si128(sb));
      _mm_storeu_si128(st, current_top);
      _mm_storeu_si128(sb, current_bottom);
      return;
    }
    // Zero in the high half: every test fails there.
    const __m128i current_top = _mm_loadl_epi64(t);
    const __m128i current_bottom = _mm_loadl_epi64(b);
    Measure(current_top, current_bottom, _mm_loadl_epi64(u), _mm_loadl_epi64(st),
            _mm_loadl_epi64(sb));
    _mm_storel_epi64(st, current_top);
    _mm_storel_epi64(sb, current_bottom);
  }

  static std::int64_t Lanes32(__m128i v) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(v))) +
           static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  }
  static std::int64_t Lanes64(__m128i v) {
    alignas(16) std::int64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return lanes[0] + lanes[1];
  }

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

EvidenceCounts MeasureFieldsSse2(const SampledRows& rows, std::uint8_t* saved) {
  return MeasureFieldsWith<Sse2Accumulator>(rows, saved);
}

}  // namespace vorlith::insight
