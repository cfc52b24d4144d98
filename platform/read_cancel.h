// A cancel of one reader's waits for input, beside the program's stop
// (stop_request.h): a thread that reads for another (a decoder that works
// ahead of the frames asked for) is told by that one to give up, and its
// read ends at once, stopped, as a stop would end it, while the rest of the
// program reads on. A read given the cancel (descriptor_io.h) gives up
// once it is set; it stays set.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorlith::platform {

class ReadCancel {
 public:
  // std::system_error when the system has nothing for a wait to watch.
  ReadCancel();
  ~ReadCancel();
  ReadCancel(const ReadCancel&) = delete;
  ReadCancel& operator=(const ReadCancel&) = delete;

  // Sets the cancel, from any thread, and ends the wait in progress.
  void Cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // What a wait watches: a descriptor that becomes readable (POSIX), or a
  // manual-reset event's handle (Windows).
  std::intptr_t wake() const { return wake_; }

 private:
  std::atomic<bool> cancelled_{false};
  std::intptr_t wake_ = -1;
  // POSIX: the pipe's end that Cancel writes to.
  int set_ = -1;
};

}  // namespace vorlith::platform
