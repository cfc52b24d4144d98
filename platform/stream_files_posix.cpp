#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "stop_request.h"
#include "stop_wake.h"
#include "stream_files.h"
#include "system_error_text.h"
#include "temporary_name.h"

namespace vorlith::platform {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& problem,
                       const SystemError& error) {
  throw std::runtime_error(path + ": " + problem + ": " + SystemErrorText(error));
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the directory entry of a rename durable as well; a file system that
// cannot say so loses nothing that was not already at stake.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int OpenStreamForReading(const std::string& path) {
  // Opening a named pipe waits for a program to open its other end, which
  // may never come. Opened without that wait, it is waited on instead as a
  // read waits, until its writer's first bytes or its going, which a stop
  // cuts short.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat file {};
  if (fstat(fd, &file) == 0 && S_ISFIFO(file.st_mode)) {
    // Until a writer's first bytes or its going, or a stop.
    while (!WaitForInput(fd) && StopRequested() == 0) {
    }
  }
  const int flags = fcntl(fd, F_GETFL);
  if (StopRequested() != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = StopRequested() != 0 ? EINTR : errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int CreateStreamForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

std::optional<int> DescriptorNamedBy(const std::string& path) {
  static constexpr struct {
    const char* name;
    int fd;
  } kStandard[] = {{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}};
  for (const auto& standard : kStandard) {
    if (path == standard.name) return standard.fd;
  }
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (path.rfind(prefix, 0) != 0) continue;
    const std::string number = path.substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(number);
  }
  return std::nullopt;
}

ClosedStandardStreams OpenClosedStandardStreams() {
  ClosedStandardStreams closed;
  bool* const flags[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lower descriptors are open by now, so this one takes number fd.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  return closed;
}

OutputFile::OutputFile(const std::string& path) : path_(path), target_(path) {
  struct stat file {};
  const bool exists = stat(path.c_str(), &file) == 0;
  if (!exists) {
    struct stat link {};
    if (errno != ENOENT) Fail(path, "cannot examine", LastSystemError());
    if (lstat(path.c_str(), &link) == 0) {
      throw std::runtime_error(path + ": is a symbolic link to a file that does not exist");
    }
  } else if (S_ISDIR(file.st_mode)) {
    throw std::runtime_error(path + ": is a directory");
  } else if (!S_ISREG(file.st_mode)) {
    fd_ = OpenInPlace();
    if (fd_ < 0) Fail(path, "cannot open for writing", LastSystemError());
    return;
  } else {
    // Replacing a symbolic link by the new file would cut the link; the
    // file it leads to is the one to replace.
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
      Fail(path, "cannot examine", LastSystemError());
    }
    target_ = resolved;
  }
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = TemporaryNameFor(target_);
    unfinished_.Register(temporary_);
    // 0666 as for any new file: the umask decides, as it would have.
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    const SystemError error = LastSystemError();
    unfinished_.Withdraw();
    temporary_.clear();
    if (error.number != EEXIST || attempt == 100) {
      Fail(path, "cannot create a temporary file in " + DirectoryOf(target_), error);
    }
  }
  if (exists) {
    // The replacement keeps the mode of the file it replaces, and its owner
    // where this process may give it.
    fchmod(fd_, file.st_mode & 07777);
    if (file.st_uid != geteuid() || file.st_gid != getegid()) {
      [[maybe_unused]] const int ignored = fchown(fd_, file.st_uid, file.st_gid);
    }
  }
}

OutputFile::~OutputFile() { Abandon(); }

int OutputFile::OpenInPlace() const {
  // A name of a descriptor writes to that descriptor, as "-" writes to
  // standard output: opening it anew would fail for a socket.
  if (const std::optional<int> named = DescriptorNamedBy(path_)) {
    return fcntl(*named, F_DUPFD_CLOEXEC, 0);
  }
  return open(path_.c_str(), O_WRONLY | O_CLOEXEC);
}

void OutputFile::Finish() {
  // Until the data is on the disk, a crash after the rename could leave an
  // empty or partial file under the name.
  SystemError error;
  if (!temporary_.empty() && fsync(fd_) != 0) error = LastSystemError();
  if (close(fd_) != 0 && error.number == 0) error = LastSystemError();
  fd_ = -1;
  if (error.number != 0) {
    Abandon();
    Fail(path_, "write failed", error);
  }
}

void OutputFile::Place() {
  if (temporary_.empty()) return;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    const SystemError error = LastSystemError();
    Abandon();
    Fail(path_, "cannot put the new file in place", error);
  }
  unfinished_.Withdraw();
  temporary_.clear();
  placed_ = true;
}

void OutputFile::MakePlaceDurable() {
  if (placed_) SyncDirectory(DirectoryOf(target_));
}

void OutputFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  unfinished_.Withdraw();
  temporary_.clear();
}

}  // namespace vorlith::platform
