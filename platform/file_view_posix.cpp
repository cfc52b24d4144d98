#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

#include "file_view.h"
#include "unfinished_files.h"

namespace vorlith::platform {
namespace {

// Windows begin on this boundary of the file, and span at least this much
// of it: 8 frames of 1080 lines.
constexpr std::uint64_t kWindowAlignment = std::uint64_t{2} << 20;
constexpr std::uint64_t kWindowBytes = std::uint64_t{24} << 20;

// The fault line, kept where a signal handler may read it; a plain one
// until SetViewFaultLine names the file. It has room for any path the
// system opens and the words around it.
char fault_line[PATH_MAX + 256] = "a file being read was cut short under the reading\n";
std::atomic<std::size_t> fault_line_bytes{std::strlen(fault_line)};
std::atomic<int> fault_line_fd{STDERR_FILENO};

// The windows mapped now, where the bus-error handler can read them: a bus
// error at an address outside them is not a file cut short. A slot is free
// while its start is 0; its size is set once the slot is taken, and
// cleared before the slot is given up.
struct LiveWindow {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> size{0};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);
// Far more than a run holds at once (each frame held keeps one window); a
// view that finds them all taken is read instead.
constexpr std::size_t kMostLiveWindows = 64;
LiveWindow live_windows[kMostLiveWindows];

// The slot that now holds [mapping, mapping + size), or -1 when none is
// free.
int AddLiveWindow(const void* mapping, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  for (std::size_t slot = 0; slot < kMostLiveWindows; ++slot) {
    std::uintptr_t free = 0;
    if (live_windows[slot].start.compare_exchange_strong(free, start)) {
      live_windows[slot].size.store(size);
      return static_cast<int>(slot);
    }
  }
  return -1;
}

void RemoveLiveWindow(int slot) {
  live_windows[slot].size.store(0);
  live_windows[slot].start.store(0);
}

// Safe in a signal handler.
bool InLiveWindow(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (const LiveWindow& window : live_windows) {
    const std::uintptr_t start = window.start.load();
    if (start != 0 && at >= start && at - start < window.size.load()) return true;
  }
  return false;
}

bool AnyLiveWindow() {
  for (const LiveWindow& window : live_windows) {
    if (window.start.load() != 0) return true;
  }
  return false;
}

// Only calls that are safe in a signal handler.
[[noreturn]] void EndForFileCutShort() {
  [[maybe_unused]] const ssize_t ignored =
      write(fault_line_fd.load(), fault_line, fault_line_bytes.load());
  ForEachUnfinishedFile([](const char* path) { unlink(path); });
  _exit(1);
}

extern "C" void OnBusError(int signal, siginfo_t* info, void*) {
  if (info->si_code == BUS_ADRERR && InLiveWindow(info->si_addr)) EndForFileCutShort();
  // Not a page a shortened file took away: the default, a crash.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void CatchBusErrors() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
  });
}

}  // namespace

// Bytes [start, start + size) of the file, mapped copy-on-write, in the
// slot `live` of the live windows.
class FileViews::Window {
 public:
  Window(std::uint8_t* mapping, std::uint64_t start, std::uint64_t size, int live)
      : mapping_(mapping), start_(start), size_(size), live_(live) {}
  ~Window() {
    // Out of the live windows first: a mapping made at its address later is
    // none of them.
    RemoveLiveWindow(live_);
    munmap(mapping_, static_cast<std::size_t>(size_));
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Holds(std::uint64_t start, std::uint64_t size) const {
    return start >= start_ && start - start_ <= size_ && size <= size_ - (start - start_);
  }
  std::uint8_t* At(std::uint64_t offset) const { return mapping_ + (offset - start_); }

 private:
  std::uint8_t* mapping_;
  std::uint64_t start_;
  std::uint64_t size_;
  int live_;
};

FileView FileViews::Take(std::size_t buffered, std::size_t size) {
  struct stat status {};
  if (size == 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const off_t position = lseek(fd_, 0, SEEK_CUR);
  if (position < 0 || static_cast<std::uint64_t>(position) < buffered) return {};
  const auto file_bytes = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t start = static_cast<std::uint64_t>(position) - buffered;
  if (file_bytes < start || file_bytes - start < size) return {};

  if (!window_ || !window_->Holds(start, size)) {
    window_.reset();
    const std::uint64_t window_start = start - start % kWindowAlignment;
    const std::uint64_t window_size =
        std::min(file_bytes - window_start, std::max(kWindowBytes, start + size - window_start));
    CatchBusErrors();
    void* const mapping =
        mmap(nullptr, static_cast<std::size_t>(window_size), PROT_READ | PROT_WRITE, MAP_PRIVATE,
             fd_, static_cast<off_t>(window_start));
    if (mapping == MAP_FAILED) return {};
    const int live = AddLiveWindow(mapping, static_cast<std::size_t>(window_size));
    if (live < 0) {
      munmap(mapping, static_cast<std::size_t>(window_size));
      return {};
    }
    window_ = std::make_shared<Window>(static_cast<std::uint8_t*>(mapping), window_start,
                                       window_size, live);
  }
  const std::uint64_t past = start + size;
  if (past > static_cast<std::uint64_t>(position) &&
      lseek(fd_, static_cast<off_t>(past), SEEK_SET) < 0) {
    return {};
  }
  return {window_->At(start), window_};
}

void EndIfViewWasCutShort(int error_number) {
  if (error_number == EFAULT && AnyLiveWindow()) EndForFileCutShort();
}

void SetViewFaultLine(std::string_view line, int fd) {
  // A line longer than its room loses its end, but not its newline.
  const std::size_t bytes = std::min(line.size(), sizeof fault_line);
  std::memcpy(fault_line, line.data(), bytes);
  if (bytes < line.size()) fault_line[bytes - 1] = '\n';
  fault_line_bytes.store(bytes);
  fault_line_fd.store(fd);
}

}  // namespace vorlith::platform
