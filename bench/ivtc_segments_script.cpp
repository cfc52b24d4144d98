// Writes framehost's --ivtc script for a clip of FRAMES frames at
// 30000/1001 cut into SEGMENTS segments of (nearly) equal length, their
// kinds in turn telecine (top field first, in the phase of frame 0),
// interlaced (top field first) and progressive: the script of a capture
// that framehost cut into that many segments, for bench/ivtc_recipe.sh
// --cost.
//
//   ivtc_segments_script FRAMES SEGMENTS > script
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "ivtc_recipe.h"

namespace {

using vorlith::insight::CadenceKind;
using vorlith::insight::CadenceSegment;
using vorlith::insight::FieldOrder;
using vorlith::insight::FilmPatternIndex;

std::vector<CadenceSegment> Segments(std::int64_t frames, std::int64_t count) {
  constexpr CadenceKind kKinds[] = {CadenceKind::kTelecine, CadenceKind::kInterlaced,
                                    CadenceKind::kProgressive};
  std::vector<CadenceSegment> segments;
  for (std::int64_t k = 0; k < count; ++k) {
    CadenceSegment segment{k * frames / count, (k + 1) * frames / count - 1, kKinds[k % 3]};
    if (segment.kind != CadenceKind::kProgressive) segment.field_order = FieldOrder::kTopFirst;
    // 3:2 woven at cycle positions 2 and 3.
    if (segment.kind == CadenceKind::kTelecine) segment.film = {FilmPatternIndex("3:2"), 3};
    segments.push_back(segment);
  }
  return segments;
}

}  // namespace

int main(int argc, char** argv) {
  const long long frames = argc == 3 ? std::atoll(argv[1]) : 0;
  const long long count = argc == 3 ? std::atoll(argv[2]) : 0;
  if (count < 1 || frames < count) {
    std::fprintf(stderr, "usage: ivtc_segments_script FRAMES SEGMENTS (1 <= SEGMENTS <= FRAMES)\n");
    return 2;
  }
  vorlith::insight::IvtcSettings settings;
  settings.stream_rate = vorlith::insight::FrameRate{30000, 1001};
  vorlith::insight::WriteIvtcScript(std::cout, Segments(frames, count), settings);
  return std::cout.flush() ? 0 : 1;
}
