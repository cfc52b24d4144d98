// framehost's answer for a case, read from what it wrote: the stats JSON
// (frames and segments), the stats CSV (its per-frame `woven` column, when
// it has one) and the summary on its standard error.
#pragma once

#include <string>
#include <string_view>

#include "cadence_score.h"

namespace vorlith::footage {

// Throws std::runtime_error naming what is missing or malformed. `csv` and
// `summary` may be empty.
FramehostAnswer ReadFramehostAnswer(std::string_view json, std::string_view csv,
                                    std::string_view summary);

}  // namespace vorlith::footage
