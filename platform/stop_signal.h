// What the stop handlers of both systems do with a signal, apart from how
// each system removes a file (stop_request_posix.cpp, _win32.cpp).
#pragma once

namespace vorlith::platform {

// The first stop is recorded as the request; a second removes the
// unfinished files with `remove` and ends the process with the status for
// `signal`. Only calls that are safe in a signal handler.
void TakeStopSignal(int signal, void (*remove)(const char* path));

}  // namespace vorlith::platform
