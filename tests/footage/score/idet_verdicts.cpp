/*
 * Turns idet's printed metadata into one woven flag per frame by pairing each frame line with the
 * verdict line after it; every other line is ignored, and empty text gives an empty vector.
 */
#include "idet_verdicts.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorlith::footage {

std::vector<bool> ReadIdetWoven(std::string_view text) {
  constexpr std::string_view kFrame = "frame:";
  constexpr std::string_view kVerdict = "lavfi.idet.single.current_frame=";
  std::vector<bool> woven;
  bool verdict_due = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // from_chars reads only the leading digits, so "frame:12 pts:..." gives 12. Frames must come
    // as 0, 1, 2, ..., and a frame line that arrives while the last frame still lacks its verdict
    // throws.
    if (line.starts_with(kFrame)) {
      line.remove_prefix(kFrame.size());
      std::int64_t frame = -1;
      std::from_chars(line.data(), line.data() + line.size(), frame);
      if (verdict_due || frame != static_cast<std::int64_t>(woven.size())) {
        throw std::runtime_error("idet's verdicts: frame " + std::to_string(woven.size()) +
                                 " is missing or out of order");
      }
      verdict_due = true;
    } else if (line.starts_with(kVerdict)) {
      if (!verdict_due) throw std::runtime_error("idet's verdicts: a verdict without a frame");
      line.remove_prefix(kVerdict.size());
      // Only tff and bff count as woven; progressive, undetermined and any other text do not.
      woven.push_back(line == "tff" || line == "bff");
      verdict_due = false;
    }
  }
  if (verdict_due) throw std::runtime_error("idet's verdicts: the last frame has none");
  return woven;
}

}  // namespace vorlith::footage
