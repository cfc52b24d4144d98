// A request to stop the program, made by a signal: Ctrl-C (SIGINT),
// SIGTERM, or on POSIX SIGHUP when the terminal goes. The first request
// ends every wait for input at once, at whatever stage the program is
// (opening a named pipe, reading a header, a frame, a decoder's probe):
// reads give up and none starts any more (descriptor_io.h), so that a
// program on a stalled pipe still stops; writes finish what they began; the
// program then ends as it sees fit, removing its unfinished files. A second
// request ends the process at once with 128 + the signal's number, after
// removing the files still registered as unfinished (unfinished_files.h),
// so that a write that a stalled reader holds cannot hold the program.
// Past the point of no return (PassPointOfNoReturn) no request counts. The
// signals that a failed write raises (SIGPIPE, SIGXFSZ) are ignored, so
// that the write fails with a message instead of killing the process.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace vorlith::platform {

// Installs the handlers that make the requests, and what lets a request
// end the waits of other threads. Call it once, early.
void InstallStopHandlers();

// Records `signal` as the request and ends the waits for input; safe to
// call in a signal handler, on any thread.
void RequestStop(int signal);
// The signal of the first request, or 0.
int StopRequested();
// Makes every later request count for nothing, for a step that a stop must
// not split once it has begun (putting the outputs in place); false, and
// nothing changes, when a stop was requested already. Either the request
// comes first and the step is not taken, or the step comes first and the
// program ends as though no request had come, whichever thread takes the
// signal.
bool PassPointOfNoReturn();
// In a library with its own copy of this code, which a program loads (as
// framehost loads its FFmpeg module): the program's requests, which only
// the program's handlers make, and its wake-up (`wake`, the program's
// StopWakeHandle(), stop_wake.h). From then on StopRequested() gives what
// `program` gives, and the library's reads wait on the program's wake-up,
// so that a stop ends them as it ends the program's own.
void FollowStopRequests(int (*program)(), std::intptr_t wake);

// The exit status for a run stopped by `signal`: 128 + its number.
int StatusForSignal(int signal);

// Thrown by whatever gave up because a stop was requested: a read that
// would have waited, and what was reading. The program ends as a stopped
// run, not as a failed one.
class Stopped : public std::runtime_error {
 public:
  Stopped() : std::runtime_error("stopped on request") {}
};

}  // namespace vorlith::platform
