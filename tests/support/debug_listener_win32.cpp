/*
 * Runs a program as a debuggee and hands each string it sends through the debug channel to a
 * receiver, returning the program's exit code. ListenToDebugOutput starts the child under
 * DEBUG_ONLY_THIS_PROCESS and holds its handles. RunDebugLoop then waits for each debug event,
 * reads debug strings out of the child's memory and lets the child go on.
 */
#include "debug_listener_win32.h"

#include <windows.h>

#include <stdexcept>
#include <string_view>

#include "child_process.h"

namespace vorlith::testing {
namespace {

// Takes the error code first, before building the message can change it.
[[noreturn]] void ThrowLastError(std::string_view what, std::string_view subject = {}) {
  const DWORD error = GetLastError();
  throw std::runtime_error(std::string(what) + std::string(subject) + " (Windows error " +
                           std::to_string(error) + ")");
}

// Closes the handle when it leaves scope; it cannot be copied, so each handle is closed once.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// WaitForDebugEvent, unlike its Ex form, delivers every string as 8-bit
// text; the length it gives counts the terminating zero.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  if (info.fUnicode) throw std::runtime_error("debug string arrived as UTF-16");
  // Reads the whole reported length, terminating zero included, and then drops that zero; a length
  // of 0 reads nothing and gives an empty string.
  std::string text(info.nDebugStringLength, '\0');
  SIZE_T read = 0;
  // A read of fewer bytes than asked counts as a failure, as a failed call does.
  if (!text.empty() &&
      (!ReadProcessMemory(process, info.lpDebugStringData, text.data(), text.size(), &read) ||
       read != text.size())) {
    ThrowLastError("cannot read a debug string from the child");
  }
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// Returns only at the child's exit. Every other event is continued: the file handles that
// create-process and load-DLL events hand over are closed, and debug strings reach `receive` while
// the child is still stopped.
unsigned long RunDebugLoop(HANDLE process, const DebugStringReceiver& receive) {
  bool loader_breakpoint_seen = false;
  for (;;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, INFINITE)) ThrowLastError("WaitForDebugEvent failed");
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr)
          CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        receive(ReadDebugString(process, event.u.DebugString));
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader stops every new debuggee once at a breakpoint, which is
        // the debugger's to take. Any other exception goes back to the
        // child, which handles it, or dies of it, as it would undebugged.
        if (!loader_breakpoint_seen &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
          loader_breakpoint_seen = true;
        } else {
          status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        // The exit event is continued too, so the child's exit can finish, before its code is
        // returned.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        return event.u.ExitProcess.dwExitCode;
      default:
        break;
    }
    if (!ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status)) {
      ThrowLastError("ContinueDebugEvent failed");
    }
  }
}

}  // namespace

unsigned long ListenToDebugOutput(const std::vector<std::string>& command,
                                  const DebugStringReceiver& receive) {
  if (command.empty()) throw std::runtime_error("no program to run");
  std::string line = platform::WindowsCommandLine(command);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // CreateProcessA takes a non-const command line, hence the local copy and line.data();
  // DEBUG_ONLY_THIS_PROCESS debugs the child but not any process it starts.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, DEBUG_ONLY_THIS_PROCESS,
                      nullptr, nullptr, &startup, &started)) {
    ThrowLastError("cannot start ", command[0]);
  }
  const OwnedHandle process(started.hProcess);
  const OwnedHandle thread(started.hThread);
  // If the loop throws, the child is killed and detached so it does not outlive the test;
  // OwnedHandle still closes both handles.
  try {
    return RunDebugLoop(process.get(), receive);
  } catch (...) {
    TerminateProcess(process.get(), 1);
    DebugActiveProcessStop(started.dwProcessId);
    throw;
  }
}

}  // namespace vorlith::testing
