#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
// until SetViewFaultLine names the file.
char fault_line[1024] = "a file being read was cut short under the reading\n";
std::atomic<std::size_t> fault_line_bytes{std::strlen(fault_line)};
std::atomic<int> fault_line_fd{STDERR_FILENO};
// Mappings held now: a bus error while none is is not a file cut short.
std::atomic<int> live_windows{0};

// Only calls that are safe in a signal handler.
[[noreturn]] void EndForFileCutShort() {
  [[maybe_unused]] const ssize_t ignored =
      write(fault_line_fd.load(), fault_line, fault_line_bytes.load());
  ForEachUnfinishedFile([](const char* path) { unlink(path); });
  _exit(1);
}

extern "C" void OnBusError(int signal, siginfo_t* info, void*) {
  if (info->si_code == BUS_ADRERR && live_windows.load() > 0) EndForFileCutShort();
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

// Bytes [start, start + size) of the file, mapped copy-on-write.
class FileViews::Window {
 public:
  Window(std::uint8_t* mapping, std::uint64_t start, std::uint64_t size)
      : mapping_(mapping), start_(start), size_(size) {
    ++live_windows;
  }
  ~Window() {
    munmap(mapping_, static_cast<std::size_t>(size_));
    --live_windows;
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
    window_ =
        std::make_shared<Window>(static_cast<std::uint8_t*>(mapping), window_start, window_size);
  }
  const std::uint64_t past = start + size;
  if (past > static_cast<std::uint64_t>(position) &&
      lseek(fd_, static_cast<off_t>(past), SEEK_SET) < 0) {
    return {};
  }
  return {window_->At(start), window_};
}

void EndIfViewWasCutShort(int error_number) {
  if (error_number == EFAULT && live_windows.load() > 0) EndForFileCutShort();
}

void SetViewFaultLine(std::string_view line, int fd) {
  const std::size_t bytes = std::min(line.size(), sizeof fault_line);
  std::memcpy(fault_line, line.data(), bytes);
  fault_line_bytes.store(bytes);
  fault_line_fd.store(fd);
}

}  // namespace vorlith::platform
