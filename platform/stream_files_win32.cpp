#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

#include "stream_files.h"
#include "system_error_text.h"
#include "temporary_name.h"

namespace vorlith::platform {

int OpenStreamForReading(const std::string& path) {
  return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int CreateStreamForWriting(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
}

std::optional<int> DescriptorNamedBy(const std::string&) { return std::nullopt; }

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& problem,
                       const SystemError& error) {
  throw std::runtime_error(path + ": " + problem + ": " + SystemErrorText(error));
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A new file for writing, or -1 with errno set (EEXIST when the name is
// taken). Unlike _open's, the file may be removed while it is open: a
// second request to stop removes it from another thread while the run
// still writes it (stop_request_win32.cpp).
int CreateTemporary(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EINVAL;
    _doserrno = error;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

}  // namespace

ClosedStandardStreams OpenClosedStandardStreams() {
  ClosedStandardStreams closed;
  bool* const flags[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd < 3; ++fd) {
    // -2 marks a standard descriptor that the process was given no handle for.
    const intptr_t handle = _get_osfhandle(fd);
    if (handle != -1 && handle != -2) continue;
    *flags[fd] = true;
    const int opened = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
  return closed;
}

OutputFile::OutputFile(const std::string& path) : path_(path), target_(path) {
  struct _stat64 file {};
  if (_stat64(path.c_str(), &file) == 0 && (file.st_mode & _S_IFDIR)) {
    throw std::runtime_error(path + ": is a directory");
  }
  fd_ = OpenInPlace();
  if (fd_ >= 0) return;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = TemporaryNameFor(target_);
    unfinished_.Register(temporary_);
    fd_ = CreateTemporary(temporary_);
    if (fd_ >= 0) break;
    const SystemError error = LastSystemError();
    unfinished_.Withdraw();
    temporary_.clear();
    if (error.number != EEXIST || attempt == 100) {
      Fail(path, "cannot create a temporary file in " + DirectoryOf(target_), error);
    }
  }
}

OutputFile::~OutputFile() { Abandon(); }

// NUL, CON, a pipe and the like cannot be renamed over: they are written
// straight through. The C runtime's stat cannot tell them (under wine it
// does not find NUL), so the name is opened and what it leads to is asked.
// -1 for a file on a disk, or a name that cannot be opened so: the
// temporary file's making says what is wrong, if anything.
int OutputFile::OpenInPlace() const {
  const HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    CloseHandle(file);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

void OutputFile::Finish() {
  SystemError error;
  if (!temporary_.empty() && _commit(fd_) != 0) error = LastSystemError();
  if (_close(fd_) != 0 && error.number == 0) error = LastSystemError();
  fd_ = -1;
  if (error.number != 0) {
    Abandon();
    Fail(path_, "write failed", error);
  }
}

void OutputFile::Place() {
  if (temporary_.empty()) return;
  // Written through: the new name is on the disk when the call returns.
  if (!MoveFileExA(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD reason = GetLastError();
    Abandon();
    throw std::runtime_error(path_ + ": cannot put the new file in place (Windows error " +
                             std::to_string(reason) + ")");
  }
  unfinished_.Withdraw();
  temporary_.clear();
}

// Place wrote the new name through to the disk already.
void OutputFile::MakePlaceDurable() {}

void OutputFile::Abandon() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) _unlink(temporary_.c_str());
  unfinished_.Withdraw();
  temporary_.clear();
}

}  // namespace vorlith::platform
