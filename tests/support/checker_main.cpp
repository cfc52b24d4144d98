/*
 * Gives a checker's main its order: GoogleTest strips its own flags first, so only the seed flag
 * is left for CheckerSeed.
 */
#include "checker_main.h"

#include <gtest/gtest.h>

#include <optional>

#include "checker_seed.h"

namespace vorlith::testing {

int CheckerMain(int argc, char** argv, const char* program, std::uint64_t& seed) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::optional<std::uint64_t> chosen = CheckerSeed(argc, argv, program);
  if (!chosen) return 2;
  seed = *chosen;
  return RUN_ALL_TESTS();
}

}  // namespace vorlith::testing
