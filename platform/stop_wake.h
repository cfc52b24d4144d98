// How a request to stop reaches the reads that wait for input at that
// moment, on any thread (stop_request.h, descriptor_io.h): each system's
// own wake-up, set once by the first request and never cleared.
#pragma once

#include <cstdint>

namespace vorlith::platform {

// Makes what a wait watches, before the stop handlers are installed.
void MakeStopWake();
// Sets it; safe in a signal handler. Nothing before MakeStopWake.
void WakeWaits();

// The wake-up as a number that a library the program loads can be given
// (stop_request.h FollowStopRequests): the descriptor, or the event's
// handle.
std::intptr_t StopWakeHandle();
// In such a library, whose copy of this code makes no wake-up of its own:
// its waits watch the program's from now on.
void FollowStopWake(std::intptr_t handle);

#if defined(_WIN32)
// A manual-reset event, set by the first request; null before MakeStopWake.
void* StopEvent();
#else
// A descriptor that is readable from the first request on; -1 before
// MakeStopWake.
int StopWakeDescriptor();

// Waits until `fd` has input, its end or an error to tell, a stop is
// requested, or `cancel` (a ReadCancel's wake, read_cancel.h; -1 for none)
// becomes readable; false when the wait ended for anything but the
// descriptor (a stop, a cancel, or another signal). Before MakeStopWake,
// for the descriptor and the cancel alone.
bool WaitForInput(int fd, int cancel = -1);
#endif

}  // namespace vorlith::platform
