// The files that a second request to stop removes before the process ends
// at once: the temporary files of outputs being written (see
// stop_request.h). Any number may be registered.
//
// A stop handler may run at any moment of the registering thread's work,
// and on POSIX on any thread that does not block the signal (a decoder's
// threads among them), so the registry is read without a lock: entries are
// published and withdrawn by single atomic stores and are never freed, and
// a path's memory is freed only when no handler can be reading it. A file
// is registered before it is created and withdrawn only after it has been
// renamed into place or removed, so that at every moment each temporary
// file on the disk is registered (removing a name that is gone already, or
// not yet made, does no harm).
#pragma once

#include <string>

namespace vorlith::platform {

struct UnfinishedFileEntry;

// Registers one path at a time, for as long as the owner holds it.
class UnfinishedFile {
 public:
  UnfinishedFile() = default;
  ~UnfinishedFile() { Withdraw(); }
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  // Registers `path` in place of any path registered before.
  void Register(const std::string& path);
  // Takes the path out of the registry; nothing when none is registered.
  void Withdraw();

 private:
  UnfinishedFileEntry* entry_ = nullptr;
};

// Calls `visit` with each registered path. Safe in a signal handler, on any
// thread, whatever the other threads are doing.
void ForEachUnfinishedFile(void (*visit)(const char* path));

}  // namespace vorlith::platform
