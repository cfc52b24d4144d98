// A request to stop the program, made by a signal: Ctrl-C (SIGINT),
// SIGTERM, or on POSIX SIGHUP when the terminal goes. The first request
// lets the work in hand finish: reads that wait for input give up, so that
// a program waiting on a stalled pipe still stops, while writes finish what
// they began; the program then ends as it sees fit, removing its unfinished
// files. A second request ends the process at once with 128 + the signal's
// number, after removing the files still registered as unfinished
// (unfinished_files.h). The signals that a failed write raises (SIGPIPE,
// SIGXFSZ) are ignored, so that the write fails with a message instead of
// killing the process.
#pragma once

namespace vorlith::platform {

// Installs the handlers that make the requests. Call it once, early.
void InstallStopHandlers();

// Records `signal` as the request; safe to call in a signal handler.
void RequestStop(int signal);
// The signal of the first request, or 0.
int StopRequested();
// In a library with its own copy of this code, which a program loads (as
// framehost loads its FFmpeg module): the program's requests, which only
// the program's handlers make. From then on StopRequested() gives what
// `program` gives.
void FollowStopRequests(int (*program)());

// The exit status for a run stopped by `signal`: 128 + its number.
int StatusForSignal(int signal);

}  // namespace vorlith::platform
