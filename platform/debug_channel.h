// The debugger output channel, where a plugin's report lines go, heard by
// this process itself. On POSIX the channel is the process's standard
// error: the descriptor is redirected into a pipe, which a thread drains.
// On Windows it is OutputDebugStringA's, whose strings this process takes
// as they are sent (debug_string_capture_win32.h), on the sending thread,
// before OutputDebugStringA returns, so a receiver that takes its time
// holds the sender back instead of losing strings.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace vorlith::platform {

class DebugChannelTap {
 public:
  // Takes the bytes heard, in the order sent, on any thread, perhaps on two
  // at once: it guards what it shares.
  using Receiver = std::function<void(std::string_view bytes)>;

  // Starts hearing the channel. Throws std::runtime_error when it cannot.
  explicit DebugChannelTap(Receiver receive);
  // Stops hearing, as Stop does.
  ~DebugChannelTap();
  DebugChannelTap(const DebugChannelTap&) = delete;
  DebugChannelTap& operator=(const DebugChannelTap&) = delete;

  // The real standard error, where what is heard is to be passed on, until
  // Stop.
  int standard_error() const;
  // Sends `bytes` along the channel, to be heard after everything sent
  // before them.
  void Send(std::string_view bytes);
  // Whether a debugger takes the channel's strings before this process can
  // (on Windows), so that none is heard.
  bool taken_by_debugger() const;
  // Returns once everything sent so far has been heard, and ends the
  // hearing: standard error is itself again. Rethrows the first exception
  // that the receiver threw, if any.
  void Stop();

 private:
  class Hearing;
  std::unique_ptr<Hearing> hearing_;
};

}  // namespace vorlith::platform
