// Whether a descriptor is a terminal that a line can be redrawn on, as
// framehost's progress line is.
#pragma once

namespace vorlith::platform {

// Whether `fd` is a terminal that follows the control sequences that redraw
// a line ("\r", "\033[K"). A Windows console follows them only once asked
// to, which this does.
bool TerminalTakesControlSequences(int fd);

}  // namespace vorlith::platform
