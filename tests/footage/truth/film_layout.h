// The film pattern that a part's fields follow, read from the frame of the
// cadence step each field was taken from: a new frame starts a new picture,
// and the pattern whose picture boundaries fall exactly there is the film's.
#pragma once

#include <cstdint>
#include <map>

#include "film_patterns.h"

namespace vorlith::footage {

// The placement of the one pattern of FilmPatterns() whose picture
// boundaries coincide with those of `input_of_field` (field g, counted as
// FilmPlacement counts them, to the frame of the cadence step it shows) at
// every two fields in a row that it holds, and over a whole cycle of the
// pattern without a break (every boundary of the cycle seen, not cut by an
// edit); the smallest such offset. Throws std::runtime_error
// when no pattern fits, or several do.
insight::FilmPlacement FilmLayoutOf(const std::map<std::int64_t, int>& input_of_field);

}  // namespace vorlith::footage
