// Bytes of the input file taken as a view of the file's pages rather than
// copied out of them: reading a view reads the pages the system caches for
// the file, in place. A view is mapped copy-on-write, so writing into it
// changes this process's copy of a page alone, never the file.
//
// A file cut shorter while a view of it is held takes the view's pages past
// its new end away: reading one is a fault (SIGBUS on POSIX), and writing
// one out fails (EFAULT, see EndIfViewWasCutShort). The process then writes
// the fault line (SetViewFaultLine) to standard error, removes the
// unfinished files (unfinished_files.h) and ends with status 1: nothing it
// had read may be trusted any more, and a crash would leave the temporary
// files of its outputs behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorlith::platform {

class FileView {
 public:
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView();

  // The view's first byte; its bytes may be written (see above).
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend std::unique_ptr<FileView> TakeView(int fd, std::size_t buffered, std::size_t size);
  FileView(void* mapping, std::size_t mapping_size, std::uint8_t* data, std::size_t size);

  void* mapping_;
  std::size_t mapping_size_;
  std::uint8_t* data_;
  std::size_t size_;
};

// Takes the next `size` bytes (size > 0) of the file open on `fd` as a view
// instead of reading them: the bytes that begin `buffered` bytes before the
// descriptor's position, where a reader has read ahead into a buffer of its
// own. The descriptor's position then lies past them. Null, with the
// position unchanged, when `fd` is not a regular file that holds all those
// bytes, or the system maps none (Windows: never); read them instead.
std::unique_ptr<FileView> TakeView(int fd, std::size_t buffered, std::size_t size);

// Given the error number of a failed write, ends the process as above when
// the write failed for a view's page that a file cut short took away;
// returns otherwise.
void EndIfViewWasCutShort(int error_number);

// The line, newline included, that a fault on a view of a file cut short
// writes before the process ends. Set it before taking views, on one thread.
void SetViewFaultLine(std::string_view line);

}  // namespace vorlith::platform
