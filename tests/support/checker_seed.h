// The seed of a randomized checker: --seed=N replays a run, otherwise a
// fresh one is drawn; either way it is printed with how to replay it.
#pragma once

#include <cstdint>
#include <optional>

namespace vorlith::testing {

// The seed from the arguments left after GoogleTest took its own; nothing,
// after a line on standard error that names `program`, for any other
// argument.
std::optional<std::uint64_t> CheckerSeed(int argc, char** argv, const char* program);

}  // namespace vorlith::testing
