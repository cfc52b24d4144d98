/*
 * Any terminal counts as taking the control sequences; isatty alone decides.
 */
#include <unistd.h>

#include "terminal.h"

namespace vorlith::platform {

bool TerminalTakesControlSequences(int fd) { return isatty(fd) != 0; }

}  // namespace vorlith::platform
