/*
 * Chooses the checker's seed from the leftover arguments, drawing one from std::random_device when
 * none is given.
 */
#include "checker_seed.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

namespace vorlith::testing {

std::optional<std::uint64_t> CheckerSeed(int argc, char** argv, const char* program) {
  std::uint64_t seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seed=", 7) != 0) {
      std::cerr << program << ": unknown argument " << argv[i] << " (takes --seed=N)\n";
      return std::nullopt;
    }
    // A later --seed overrides an earlier one, and one with no digits gives 0.
    seed = std::strtoull(argv[i] + 7, nullptr, 10);
  }
  std::cout << program << " seed: " << seed << " (replay with --seed=" << seed << ")\n";
  return seed;
}

}  // namespace vorlith::testing
