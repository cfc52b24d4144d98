#include "unfinished_files.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace vorlith::platform {

// An entry stays in the list for the life of the process and is used again
// once withdrawn; `next` is set before the entry is published and never
// changes.
struct UnfinishedFileEntry {
  std::atomic<const char*> path{nullptr};
  UnfinishedFileEntry* next = nullptr;
  bool held = false;  // guarded by the registering threads' lock
};

namespace {

static_assert(std::atomic<const char*>::is_always_lock_free &&
                  std::atomic<UnfinishedFileEntry*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "a signal handler reads the registry without a lock");

std::atomic<UnfinishedFileEntry*> entries{nullptr};
// How many visits are under way. A withdrawn path whose memory a visit may
// be reading is left as it is: the visit ends the process.
std::atomic<int> visits{0};
// Between registering threads only; a handler never takes it.
std::mutex registering;

}  // namespace

void UnfinishedFile::Register(const std::string& path) {
  Withdraw();
  std::unique_ptr<char[]> copy(new char[path.size() + 1]);
  std::memcpy(copy.get(), path.c_str(), path.size() + 1);
  std::lock_guard lock(registering);
  UnfinishedFileEntry* entry = entries.load();
  while (entry != nullptr && entry->held) entry = entry->next;
  if (entry == nullptr) {
    entry = new UnfinishedFileEntry;
    entry->next = entries.load();
    entries.store(entry);
  }
  entry->held = true;
  entry->path.store(copy.release());
  entry_ = entry;
}

void UnfinishedFile::Withdraw() {
  if (entry_ == nullptr) return;
  std::lock_guard lock(registering);
  // Sequentially consistent, as the visit's steps: either a visit that is
  // under way is seen here, or it sees the path withdrawn.
  const char* path = entry_->path.exchange(nullptr);
  if (visits.load() == 0) delete[] path;
  entry_->held = false;
  entry_ = nullptr;
}

void ForEachUnfinishedFile(void (*visit)(const char* path)) {
  visits.fetch_add(1);
  for (UnfinishedFileEntry* entry = entries.load(); entry != nullptr; entry = entry->next) {
    if (const char* path = entry->path.load()) visit(path);
  }
  visits.fetch_sub(1);
}

}  // namespace vorlith::platform
