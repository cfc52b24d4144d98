// An error of the run: the input, the output, the plugin or the call.
// framehost says it in one line and exits with status 1.
#pragma once

#include <stdexcept>

namespace vorlith::runner {

class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlith::runner
