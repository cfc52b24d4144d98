// For a test, in a process of its own, of a wait that must end: should it
// not, the process ends after a while with status 2, saying so, rather
// than holding the test until its time runs out.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vorlith::testing {

inline void ExitIfStillWaitingAfter(std::chrono::seconds limit) {
  std::thread([limit] {
    std::this_thread::sleep_for(limit);
    std::fprintf(stderr, "still waiting after %lld s", static_cast<long long>(limit.count()));
    std::_Exit(2);
  }).detach();
}

}  // namespace vorlith::testing
