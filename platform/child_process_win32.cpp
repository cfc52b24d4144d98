/*
 * Starts, watches and ends child processes on Windows through process handles, which are also what
 * WaitForChildren waits on. A child's standard streams are inheritable handles: NUL for input, and
 * duplicates of the caller's C runtime descriptors for output and error. These are closed here
 * once the child has its own. Ending a child is TerminateProcess, so a child here only ever
 * reports an exit status.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "child_process.h"
#include "stop_request.h"
#include "stop_wake.h"
#include "system_error_text.h"

namespace vorlith::platform {
namespace {

// Windows calls set no errno, so the error carries EINVAL as its number and the system's own code
// beside it.
[[noreturn]] void Fail(const std::string& what) {
  SystemError error;
  error.number = EINVAL;
  error.windows_error = GetLastError();
  throw std::runtime_error(what + ": " + SystemErrorText(error));
}

std::string QuotedWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, with one more to escape the quote; elsewhere they
    // stay as counted.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  quoted.push_back('"');
  return quoted;
}

// CreateProcess passes only inheritable handles, so the descriptor's handle is duplicated with
// inheritance on; a failed duplicate leaves nullptr.
HANDLE InheritedHandle(HANDLE handle) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  return copy;
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line.push_back(' ');
    line.append(QuotedWord(word));
  }
  return line;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int error_fd, int output_fd) {
  std::string command = WindowsCommandLine(argv);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE null_in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE null_out =
      output_fd >= 0 ? InheritedHandle(reinterpret_cast<HANDLE>(_get_osfhandle(output_fd)))
                     : CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE error = InheritedHandle(reinterpret_cast<HANDLE>(_get_osfhandle(error_fd)));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = null_out;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  // Saved before CloseHandle below can overwrite the last error, then restored for Fail.
  const DWORD reason = GetLastError();
  // The child holds its own copies now; both failure values, INVALID_HANDLE_VALUE and nullptr, are
  // skipped.
  for (const HANDLE handle : {null_in, null_out, error}) {
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
  }
  if (!started) {
    SetLastError(reason);
    Fail(argv[0] + ": cannot start");
  }
  CloseHandle(process.hThread);
  handle_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  waitable_ = handle_;
}

ChildProcess::~ChildProcess() {
  const HANDLE process = reinterpret_cast<HANDLE>(handle_);
  if (!end_) {
    Interrupt();
    WaitForSingleObject(process, INFINITE);
  }
  CloseHandle(process);
}

std::optional<ProcessEnd> ChildProcess::Poll() {
  if (end_) return end_;
  const HANDLE process = reinterpret_cast<HANDLE>(handle_);
  DWORD status = 0;
  // A zero timeout makes the wait a test: the handle is signalled only once the process has ended.
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &status)) {
    return std::nullopt;
  }
  end_ = ProcessEnd{static_cast<int>(status), 0};
  return end_;
}

void ChildProcess::Interrupt() {
  // Ctrl-C reaches every process of the console at once; one child alone
  // can only be ended.
  if (end_ || interrupted_) return;
  interrupted_ = true;
  // Poll later reports this as exit status 128 + SIGINT, not as a signal.
  TerminateProcess(reinterpret_cast<HANDLE>(handle_), 128 + SIGINT);
}

std::string SignalText(int signal) { return "signal " + std::to_string(signal); }

void WaitForChildren(const std::vector<ChildProcess*>& children, int milliseconds) {
  std::vector<HANDLE> watched;
  const HANDLE stop = static_cast<HANDLE>(StopEvent());
  if (stop != nullptr && !StopRequested()) watched.push_back(stop);
  for (const ChildProcess* child : children) {
    watched.push_back(reinterpret_cast<HANDLE>(child->waitable()));
  }
  // One wait watches 64 handles at most; past them, it looks again soon.
  constexpr int kLookAgain = 10;
  // With the stop event first, 63 children fit; the rest are dropped from this wait, and the time
  // is capped at 10 ms so they are looked at again soon.
  if (watched.size() > MAXIMUM_WAIT_OBJECTS) {
    watched.resize(MAXIMUM_WAIT_OBJECTS);
    if (milliseconds < 0 || milliseconds > kLookAgain) milliseconds = kLookAgain;
  }
  const DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  // WaitForMultipleObjects needs at least one handle, so a wait with nothing to watch only sleeps.
  if (watched.empty()) {
    Sleep(timeout);
    return;
  }
  WaitForMultipleObjects(static_cast<DWORD>(watched.size()), watched.data(), FALSE, timeout);
}

int AvailableProcessors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

ScratchFile::ScratchFile() {
  char directory[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (GetTempPathA(sizeof directory, directory) == 0 ||
      GetTempFileNameA(directory, "fh", 0, path) == 0) {
    Fail("cannot make a scratch file");
  }
  // Gone from the disk once the last handle to it is closed.
  const HANDLE file =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail(std::string(path).append(": cannot make a scratch file"));
  // _close on this descriptor also closes the handle, which deletes the file.
  fd_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
}

ScratchFile::~ScratchFile() { _close(fd_); }

std::string ScratchFile::ReadTail(std::size_t bytes) const {
  const __int64 size = _lseeki64(fd_, 0, SEEK_END);
  if (size < 0) return "";
  // Example: 10000 bytes written and 4096 asked for gives start 5904; one _read takes what it
  // returns, and the seek moves the descriptor's position.
  const __int64 start = size > static_cast<__int64>(bytes) ? size - static_cast<__int64>(bytes) : 0;
  _lseeki64(fd_, start, SEEK_SET);
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  const int read = _read(fd_, tail.data(), static_cast<unsigned>(tail.size()));
  tail.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return tail;
}

}  // namespace vorlith::platform
