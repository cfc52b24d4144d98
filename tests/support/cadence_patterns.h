// Patterns of frames for the cadence tests, one character a frame.
#pragma once

#include <string>

namespace vorlith::testing {

// `cycle` `times` times, each followed by a space (which only shows the
// cycles: the patterns skip spaces).
inline std::string Repeat(const std::string& cycle, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += cycle + " ";
  return text;
}

}  // namespace vorlith::testing
