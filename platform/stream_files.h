// Opening the files that clips are read from and written to, as
// descriptors for the video file layer: in binary mode, and not inherited
// by programs that this one starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "unfinished_files.h"

namespace vorlith::platform {

// Each returns the descriptor, or -1 with errno set (LastSystemError tells
// why, see system_error_text.h). Opening a named pipe waits until a program
// writes into it or closes it; a stop ends that wait (stop_request.h), with
// -1 and EINTR.
int OpenStreamForReading(const std::string& path);
// Creates the file, or empties the one that exists; the descriptor, or -1
// with errno set. For files that may be left half written; OutputFile keeps
// a user's file whole.
int CreateStreamForWriting(const std::string& path);

// The descriptor that `path` names by itself, whatever file is open on it:
// /dev/stdout, /dev/fd/N (a shell's >(...)) and the like; nothing for any
// other path, and on Windows, which has no such names.
std::optional<int> DescriptorNamedBy(const std::string& path);

// Which of the standard descriptors 0, 1 and 2 were closed.
struct ClosedStandardStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};
// Opens the null device on each standard descriptor that is closed, so that
// no file opened later takes its number: a program's messages written to a
// closed standard error would otherwise land in whatever file came next.
// Call it first, before anything opens a file.
ClosedStandardStreams OpenClosedStandardStreams();

// An output that never leaves a half-written file under its name. A regular
// file (new, or one that exists, reached through symbolic links or a name
// such as /dev/stdout) is written as a temporary file in the same
// directory, which PutInPlaceTogether renames over the name once
// everything is written; until then the file under the name is exactly
// what it was, and a run that fails or is interrupted removes the
// temporary file (the destructor does so unless it was put in place), and
// the temporary file is registered as unfinished for as long as it may
// exist, so that a second request to stop removes it too
// (stop_request.h). The replacement keeps the permissions of the file it
// replaces. Anything else (a pipe, a terminal, a socket, a device such as
// /dev/null) is written straight through, since it cannot be renamed over:
// through the descriptor itself for a name such as /dev/stdout, as
// standard output is written.
class OutputFile {
 public:
  // Throws std::runtime_error with a one-line message beginning with `path`
  // when the output cannot be made (a directory, a dangling symbolic link,
  // a directory that cannot be written).
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int fd() const { return fd_; }
  // The temporary file being written, or empty when writing straight
  // through.
  const std::string& temporary_path() const { return temporary_; }

  // What may take long, once everything is written: puts the bytes on the
  // disk and closes the file. Throws std::runtime_error, naming the path,
  // when that fails; the temporary file is then removed.
  void Finish();
  // After Finish: renames the temporary file over the name, which takes no
  // time to speak of. Throws std::runtime_error, naming the path, when that
  // fails; the temporary file is then removed and the name keeps what it
  // had.
  void Place();
  // After Place: makes the new name durable, so that a crash does not bring
  // back the old file.
  void MakePlaceDurable();

 private:
  // Opens the file to write straight through; -1 when it cannot (with
  // errno set on POSIX; on Windows also for a file on a disk).
  int OpenInPlace() const;
  // Closes the descriptor and removes the temporary file, if any.
  void Abandon();

  std::string path_;           // as given, for messages
  std::string target_;         // the file the name leads to
  std::string temporary_;      // empty when writing straight through
  UnfinishedFile unfinished_;  // temporary_, from before it is made until it is gone
  int fd_ = -1;
  bool placed_ = false;  // renamed over target_, with a directory to sync (POSIX)
};

// Puts every output, each finished (OutputFile::Finish), in place at once
// or none. Returns false, putting none in place, when a stop was requested
// before: the run is stopped and the names keep what they had. Once the
// first is renamed no stop counts any more (stop_request.h), so that a
// stop cannot leave some outputs new and some old; the run ends as it
// would have without it. Throws as Place does when a rename fails; those
// renamed before are new then.
bool PutInPlaceTogether(const std::vector<OutputFile*>& outputs);

}  // namespace vorlith::platform
