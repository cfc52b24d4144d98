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

// The fault line, kept where a signal handler may read it.
constexpr char kDefaultFaultLine[] = "a file being read was cut short under the reading\n";
char fault_line[1024];
std::atomic<std::size_t> fault_line_bytes{0};
// Views held now: a bus error while none is held is not a file cut short.
std::atomic<int> live_views{0};

// Only calls that are safe in a signal handler.
[[noreturn]] void EndForFileCutShort() {
  const std::size_t bytes = fault_line_bytes.load();
  if (bytes > 0) {
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, fault_line, bytes);
  } else {
    [[maybe_unused]] const ssize_t ignored =
        write(STDERR_FILENO, kDefaultFaultLine, sizeof kDefaultFaultLine - 1);
  }
  ForEachUnfinishedFile([](const char* path) { unlink(path); });
  _exit(1);
}

extern "C" void OnBusError(int signal, siginfo_t* info, void*) {
  if (info->si_code == BUS_ADRERR && live_views.load() > 0) EndForFileCutShort();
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

FileView::FileView(void* mapping, std::size_t mapping_size, std::uint8_t* data, std::size_t size)
    : mapping_(mapping), mapping_size_(mapping_size), data_(data), size_(size) {
  ++live_views;
}

FileView::~FileView() {
  munmap(mapping_, mapping_size_);
  --live_views;
}

std::unique_ptr<FileView> TakeView(int fd, std::size_t buffered, std::size_t size) {
  struct stat status {};
  if (size == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0 || static_cast<std::uint64_t>(position) < buffered) return nullptr;
  const std::uint64_t start = static_cast<std::uint64_t>(position) - buffered;
  if (static_cast<std::uint64_t>(status.st_size) < start ||
      static_cast<std::uint64_t>(status.st_size) - start < size) {
    return nullptr;
  }
  // A mapping begins on a page; the view begins inside its first page.
  const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t lead = start % page;
  const std::size_t mapping_size = static_cast<std::size_t>(lead + size);
  CatchBusErrors();
  void* const mapping = mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd,
                             static_cast<off_t>(start - lead));
  if (mapping == MAP_FAILED) return nullptr;
  const std::uint64_t past = start + size;
  if (past > static_cast<std::uint64_t>(position) &&
      lseek(fd, static_cast<off_t>(past), SEEK_SET) < 0) {
    munmap(mapping, mapping_size);
    return nullptr;
  }
  return std::unique_ptr<FileView>(
      new FileView(mapping, mapping_size, static_cast<std::uint8_t*>(mapping) + lead, size));
}

void EndIfViewWasCutShort(int error_number) {
  if (error_number == EFAULT && live_views.load() > 0) EndForFileCutShort();
}

void SetViewFaultLine(std::string_view line) {
  const std::size_t bytes = std::min(line.size(), sizeof fault_line);
  std::memcpy(fault_line, line.data(), bytes);
  fault_line_bytes.store(bytes);
}

}  // namespace vorlith::platform
