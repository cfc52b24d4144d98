#include "film_layout.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace vorlith::footage {
namespace {

// Whether the placement starts a picture exactly where the fields do, at
// every field whose previous field is known too; `longest` is the most
// such fields in a row (an edit breaks the row).
bool Fits(const insight::FilmPlacement& placement,
          const std::map<std::int64_t, int>& input_of_field, std::int64_t& longest) {
  longest = 0;
  std::int64_t in_a_row = 0;
  for (auto before = input_of_field.begin(), at = std::next(before); at != input_of_field.end();
       before = at++) {
    if (before->first != at->first - 1) {
      in_a_row = 0;
      continue;
    }
    const bool starts = at->second != before->second;
    const bool placed = insight::PictureOfField(placement, at->first) !=
                        insight::PictureOfField(placement, at->first - 1);
    if (starts != placed) return false;
    longest = std::max(longest, ++in_a_row);
  }
  return true;
}

}  // namespace

insight::FilmPlacement FilmLayoutOf(const std::map<std::int64_t, int>& input_of_field) {
  const auto patterns = insight::FilmPatterns();
  std::optional<insight::FilmPlacement> found;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    const std::int64_t cycle = insight::CycleFields(patterns[p]);
    for (std::int64_t offset = 0; offset < cycle; ++offset) {
      const insight::FilmPlacement placement{static_cast<int>(p), offset};
      std::int64_t longest = 0;
      if (!Fits(placement, input_of_field, longest) || longest < cycle - 1) continue;
      if (found) {
        throw std::runtime_error(
            "its fields fit both " +
            std::string(patterns[static_cast<std::size_t>(found->pattern)].text) + " and " +
            std::string(patterns[p].text));
      }
      found = placement;
      break;
    }
  }
  if (!found) throw std::runtime_error("its fields follow no film pattern");
  return *found;
}

}  // namespace vorlith::footage
