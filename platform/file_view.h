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
// files of its outputs behind. A bus error at an address outside the views'
// mappings is none of this, and ends the process as it would without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorlith::platform {

// Where a view's bytes are, and what keeps them mapped: the mapping of the
// window of the file they lie in, which later views share. Empty when no
// view was taken.
struct FileView {
  std::uint8_t* data = nullptr;
  std::shared_ptr<void> keeper;
  explicit operator bool() const { return data != nullptr; }
};

// Views of the file open on a descriptor, in the order it is read. They are
// taken from windows of the file of some megabytes, each mapped once and
// shared by the views that lie in it, so that the pages of consecutive
// frames are mapped and unmapped a window at a time: each unmapping costs a
// flush of every processor's address translations, and a window that
// begins on a 2 MiB boundary of the file lets the system map the large
// pages it caches files in whole.
class FileViews {
 public:
  explicit FileViews(int fd) : fd_(fd) {}

  // Takes the next `size` bytes (size > 0) of the file as a view instead of
  // reading them: the bytes that begin `buffered` bytes before the
  // descriptor's position, where a reader has read ahead into a buffer of
  // its own. The descriptor's position then lies past them. Empty, with the
  // position unchanged, when the descriptor is not a regular file that
  // holds all those bytes, or the system maps none (Windows: never); read
  // them instead.
  FileView Take(std::size_t buffered, std::size_t size);

 private:
  class Window;
  int fd_;
  // The window of the last view; released views keep their own.
  std::shared_ptr<Window> window_;
};

// Given the error number of a failed write, ends the process as above when
// the write failed for a view's page that a file cut short took away;
// returns otherwise.
void EndIfViewWasCutShort(int error_number);

// The line, newline included, that a fault on a view of a file cut short
// writes to `fd` (the process's real standard error) before the process
// ends. Set it before taking views, on one thread.
void SetViewFaultLine(std::string_view line, int fd);

}  // namespace vorlith::platform
