// The main of a randomized checker: GoogleTest takes its arguments, then the
// checker's seed is read (support/checker_seed.h) and every test runs.
#pragma once

#include <cstdint>

namespace vorlith::testing {

// Sets `seed` and runs every test; 2 for an argument that is neither
// GoogleTest's nor --seed=N.
int CheckerMain(int argc, char** argv, const char* program, std::uint64_t& seed);

}  // namespace vorlith::testing
