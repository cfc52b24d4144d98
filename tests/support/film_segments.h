// Film for the cadence tests' segments, named as a reader sees 3:2: by the
// cycle positions of its woven frames.
#pragma once

#include <cstdint>

#include "film_layouts.h"

namespace vorlith::testing {

// 3:2 woven at positions p and p + 1 (mod 5).
inline insight::FilmPlacement ThreeTwoAt(std::int64_t p) {
  for (const insight::FilmLayout& layout : insight::FilmLayouts()) {
    if (layout.placement.pattern == insight::FilmPatternIndex("3:2") &&
        insight::FirstWovenRun(layout.placement) == p) {
      return layout.placement;
    }
  }
  return {};
}

}  // namespace vorlith::testing
