#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>
#include <utility>

#include "debug_channel.h"
#include "debug_string_capture_win32.h"
#include "descriptor_io.h"

namespace vorlith::platform {

class DebugChannelTap::Hearing {
 public:
  explicit Hearing(Receiver receive) : receive_(std::move(receive)) {
    // The bytes pass on exactly as sent: in text mode every line feed
    // would gain a carriage return.
    std::fflush(stderr);
    _setmode(kStandardError, _O_BINARY);
    capture_.emplace(receive_);
  }

  void Send(std::string_view bytes) const { receive_(bytes); }

  void Stop() {
    if (capture_) capture_->Stop();  // every string sent so far has been heard
  }

 private:
  Receiver receive_;
  std::optional<DebugStringCapture> capture_;
};

DebugChannelTap::DebugChannelTap(Receiver receive)
    : hearing_(std::make_unique<Hearing>(std::move(receive))) {}

DebugChannelTap::~DebugChannelTap() = default;

int DebugChannelTap::standard_error() const { return kStandardError; }

// OutputDebugStringA would hand the bytes to a debugger, when one is
// attached, instead of to standard error.
void DebugChannelTap::Send(std::string_view bytes) { hearing_->Send(bytes); }

bool DebugChannelTap::taken_by_debugger() const { return IsDebuggerPresent(); }

void DebugChannelTap::Stop() { hearing_->Stop(); }

}  // namespace vorlith::platform
