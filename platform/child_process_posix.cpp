/*
 * Starts, watches, interrupts and reaps child processes on POSIX with posix_spawnp, waitpid and,
 * where the system has them, pidfds. A ChildProcess keeps its pid in handle_ and caches how the
 * child ended in end_, because a reaped pid cannot be waited for again. WaitForChildren polls the
 * children's pidfds together with the stop wake-up descriptor. ScratchFile gives a child a
 * nameless temporary file, whose last bytes ReadTail reads back.
 */
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "child_process.h"
#include "stop_request.h"
#include "stop_wake.h"
#include "system_error_text.h"

extern char** environ;

namespace vorlith::platform {
namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + SystemErrorText({error}));
}

// posix_spawn's file actions, freed whatever happens.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int error_fd, int output_fd) {
  std::vector<char*> words;
  // posix_spawnp takes an array of char* ending in a null pointer; the pointers stay valid while
  // argv does, through the call.
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  if (output_fd < 0) {
    posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(actions.get(), output_fd, 1);
  }
  // dup2 clears close-on-exec on the target descriptor, so a descriptor opened close-on-exec, as
  // ScratchFile's is, still reaches the child as its standard error.
  posix_spawn_file_actions_adddup2(actions.get(), error_fd, 2);
  // The child starts with the signals' default actions, not this program's
  // handlers or the signals it ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Group 0 puts the child in a new process group whose id is its own pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  const int error =
      posix_spawnp(&pid, argv[0].c_str(), actions.get(), &attributes, words.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) Fail(argv[0] + ": cannot start", error);
  handle_ = pid;
  // Where the system has none, waits fall back to looking now and then.
  waitable_ = syscall(SYS_pidfd_open, pid, 0);
}

ChildProcess::~ChildProcess() {
  if (waitable_ >= 0) close(static_cast<int>(waitable_));
  // A child whose end Poll saw was already reaped by waitpid and has no pid left to wait for.
  if (end_) return;
  // A child still running when its owner goes is stopped and reaped, so
  // that none is left behind.
  Interrupt();
  int status = 0;
  while (waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<ProcessEnd> ChildProcess::Poll() {
  if (end_) return end_;
  int status = 0;
  const pid_t pid = waitpid(static_cast<pid_t>(handle_), &status, WNOHANG);
  // With WNOHANG, waitpid returns 0 while the child runs and -1 on failure; either leaves end_
  // unset, so a later call asks again.
  if (pid != static_cast<pid_t>(handle_)) return std::nullopt;
  end_ = WIFSIGNALED(status) ? ProcessEnd{0, WTERMSIG(status)} : ProcessEnd{WEXITSTATUS(status), 0};
  return end_;
}

void ChildProcess::Interrupt() {
  if (end_ || interrupted_) return;
  interrupted_ = true;
  kill(static_cast<pid_t>(handle_), SIGINT);
}

std::string SignalText(int signal) {
  const char* name = strsignal(signal);
  return "signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
}

void WaitForChildren(const std::vector<ChildProcess*>& children, int milliseconds) {
  // A pidfd becomes readable when its process ends; the stop's wake-up
  // ends the wait at once.
  std::vector<pollfd> watched{{StopRequested() ? -1 : StopWakeDescriptor(), POLLIN, 0}};
  // Example: with no limit and one child lacking a pidfd, poll returns within 10 ms so that Poll
  // can look at it. poll skips negative descriptors: a missing pidfd, or the wake-up once a stop
  // was requested.
  constexpr int kLookAgain = 10;
  for (const ChildProcess* child : children) {
    if (child->waitable() < 0 && (milliseconds < 0 || milliseconds > kLookAgain)) {
      milliseconds = kLookAgain;
    }
    watched.push_back({static_cast<int>(child->waitable()), POLLIN, 0});
  }
  poll(watched.data(), watched.size(), milliseconds);
}

int AvailableProcessors() {
  cpu_set_t set;
  // Counts only the processors this process's affinity mask allows, such as 4 of 16; the online
  // count, then 1, are fallbacks.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

ScratchFile::ScratchFile() {
  const char* directory = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkostemp replaces the six X's with a unique name.
  std::string pattern = (directory != nullptr && *directory != '\0') ? directory : "/tmp";
  pattern += "/framehost.XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) Fail(pattern + ": cannot make a scratch file", errno);
  // The open descriptor keeps the file alive once its name is gone.
  unlink(pattern.c_str());
}

ScratchFile::~ScratchFile() { close(fd_); }

std::string ScratchFile::ReadTail(std::size_t bytes) const {
  struct stat info {};
  if (fstat(fd_, &info) != 0) return "";
  const auto size = static_cast<std::size_t>(info.st_size);
  // Example: 10000 bytes written and 4096 asked for gives start 5904. pread leaves the file
  // position where it was, which children writing through duplicates share.
  const std::size_t start = size > bytes ? size - bytes : 0;
  std::string tail(size - start, '\0');
  std::size_t got = 0;
  while (got < tail.size()) {
    const ssize_t read =
        pread(fd_, tail.data() + got, tail.size() - got, static_cast<off_t>(start + got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  // A read that ends early, at the file's end or on an error, leaves a shorter tail.
  tail.resize(got);
  return tail;
}

}  // namespace vorlith::platform
