// Programs that this one starts and waits for, each in a process of its
// own, so that one that crashes takes nothing else down: a batch runs every
// file in such a process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlith::platform {

// How a process ended: its exit status, or the signal that ended it (POSIX;
// on Windows a process always has an exit status).
struct ProcessEnd {
  int status = 0;
  int signal = 0;  // not 0: ended by this signal, and `status` means nothing
};

class ChildProcess {
 public:
  // Starts `argv` (argv[0] the program: a path, or a name looked for in
  // the PATH) with its standard input
  // on the null device, its standard error on `error_fd` and its standard
  // output on `output_fd` (the null device when -1). Throws
  // std::runtime_error naming the program when it cannot start.
  ChildProcess(const std::vector<std::string>& argv, int error_fd, int output_fd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // How it ended, once it has; never waits.
  std::optional<ProcessEnd> Poll();
  // What a wait watches for its end: a pidfd on Linux (-1 where the system
  // has none), the process's handle on Windows.
  std::intptr_t waitable() const { return waitable_; }

  // Asks it, once, to stop as Ctrl-C does: its outputs are left as they
  // were (on Windows, where that cannot be sent to one process, it is
  // ended). On POSIX the child is in a process group of its own, so that
  // Ctrl-C at the terminal reaches it only through this, once: a second
  // request would end it at once.
  void Interrupt();

 private:
  std::intptr_t handle_;
  std::intptr_t waitable_ = -1;
  std::optional<ProcessEnd> end_;
  bool interrupted_ = false;
};

#if defined(_WIN32)
// The command line that a Windows program's C runtime splits back into
// `words` (by the rules of CommandLineToArgvW): each word quoted where it
// holds a space, a tab or a quote, backslashes literal except before a
// quote, where they are doubled.
std::string WindowsCommandLine(const std::vector<std::string>& words);
#endif

// "signal 11 (Segmentation fault)": a signal that ended a process.
std::string SignalText(int signal);

// Waits until one of `children` may have ended, a stop is requested
// (stop_request.h) or `milliseconds` have passed (-1: no limit), whichever
// comes first. Once a stop was requested, the wait watches the children
// and the time alone, so that what ends them can still be waited for.
void WaitForChildren(const std::vector<ChildProcess*>& children, int milliseconds);

// The processors this process may run on.
int AvailableProcessors();

// A file for a child's messages, gone from the disk once closed (or at
// once, where the system allows): read back with ReadTail.
class ScratchFile {
 public:
  ScratchFile();  // throws std::runtime_error when none can be made
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }
  // Up to the last `bytes` bytes written into it.
  std::string ReadTail(std::size_t bytes) const;

 private:
  int fd_ = -1;
};

}  // namespace vorlith::platform
