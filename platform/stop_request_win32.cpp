#include <io.h>
#include <process.h>

#include <csignal>

#include "stop_request.h"
#include "unfinished_files.h"

namespace vorlith::platform {
namespace {

// Windows runs the handler on a thread of its own, while the program's
// threads go on. The temporary files are opened so that they may be
// removed while open (stream_files_win32.cpp): removed here, each goes when
// the process ends and its handle is closed.
extern "C" void OnStopSignal(int signal) {
  if (StopRequested() != 0) {
    ForEachUnfinishedFile([](const char* path) { _unlink(path); });
    _exit(StatusForSignal(signal));
  }
  RequestStop(signal);
  // Windows' C runtime puts back the default action before each call.
  std::signal(signal, OnStopSignal);
}

}  // namespace

void InstallStopHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

}  // namespace vorlith::platform
