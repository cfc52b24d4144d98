#include <windows.h>

#include <io.h>

#include <atomic>
#include <csignal>

#include "stop_request.h"
#include "stop_signal.h"
#include "stop_wake.h"

namespace vorlith::platform {
namespace {

std::atomic<HANDLE> stop_event{nullptr};

// Windows runs the handler on a thread of its own, while the program's
// threads go on. The temporary files are opened so that they may be
// removed while open (stream_files_win32.cpp): removed here, each goes when
// the process ends and its handle is closed.
extern "C" void OnStopSignal(int signal) {
  TakeStopSignal(signal, [](const char* path) { _unlink(path); });
  // Windows' C runtime puts back the default action before each call.
  std::signal(signal, OnStopSignal);
}

}  // namespace

void MakeStopWake() {
  if (stop_event.load() != nullptr) return;
  stop_event.store(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

void WakeWaits() {
  if (const HANDLE event = stop_event.load()) SetEvent(event);
}

void* StopEvent() { return stop_event.load(); }

std::intptr_t StopWakeHandle() { return reinterpret_cast<std::intptr_t>(StopEvent()); }

void FollowStopWake(std::intptr_t handle) { stop_event.store(reinterpret_cast<HANDLE>(handle)); }

void InstallStopHandlers() {
  MakeStopWake();
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

}  // namespace vorlith::platform
