#include "ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <utility>

namespace vorlith::media {

namespace {

// Lines a held route keeps before it only counts them: enough to see what
// went on, bounded however long a stream fails to decode.
constexpr std::size_t kMaxHeldLines = 100;

}  // namespace

// The route that FFmpeg's callback writes to, and the lock that orders its
// lines; shared by every route of the process.
struct FfmpegLogState {
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static FfmpegLogRoute*& Current() {
    static FfmpegLogRoute* current = nullptr;
    return current;
  }

  static void Callback(void* object, int level, const char* format, std::va_list args) {
    const std::lock_guard<std::mutex> lock(Mutex());
    FfmpegLogRoute* route = Current();
    // The lower bits are the level; FFmpeg may put a colour above them.
    if (route == nullptr || (level & 0xff) > route->max_level_) return;
    if ((level & 0xff) <= AV_LOG_ERROR) ++route->errors_logged_;
    char piece[4096];
    av_log_format_line2(object, level, format, args, piece, sizeof piece, &route->print_prefix_);
    route->pending_ += piece;
    std::size_t end;
    while ((end = route->pending_.find('\n')) != std::string::npos) {
      const std::string_view line = std::string_view(route->pending_).substr(0, end);
      if (route->holding_) {
        Hold(*route, line, (level & 0xff) <= AV_LOG_ERROR);
      } else {
        EmitLine(*route, line);
      }
      route->pending_.erase(0, end + 1);
    }
  }

  static void Hold(FfmpegLogRoute& route, std::string_view line, bool error) {
    if (error) route.held_error_ = WithoutLead(line);
    if (route.held_.size() < kMaxHeldLines) {
      route.held_.emplace_back(line);
    } else {
      ++route.held_dropped_;
    }
  }

  // FFmpeg leads a line with "[name @ 0x...] " for each object it names.
  static std::string WithoutLead(std::string_view line) {
    while (line.size() > 1 && line[0] == '[') {
      const std::size_t end = line.find("] ");
      if (end == std::string_view::npos || line.find(" @ ") > end) break;
      line.remove_prefix(end + 2);
    }
    return std::string(line);
  }

  static void ReleaseHeld(FfmpegLogRoute& route) {
    if (!route.holding_) return;
    route.holding_ = false;
    if (route.verbose_) {
      for (const std::string& line : route.held_) EmitLine(route, line);
      if (route.held_dropped_ > 0) {
        EmitLine(route, std::to_string(route.held_dropped_) + " more lines of FFmpeg's not shown");
      }
    }
    route.held_.clear();
    route.held_.shrink_to_fit();
    route.held_error_.clear();
  }

  // The line with any other control character made visible, so that it
  // stays one line whatever the input's bytes were.
  static void EmitLine(FfmpegLogRoute& route, std::string_view line) {
    if (!route.sink_) return;
    std::string clean(line);
    for (char& c : clean) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = '?';
    }
    // An exception must not unwind through FFmpeg's C frames.
    try {
      route.sink_(clean);
    } catch (...) {
    }
  }
};

FfmpegLogRoute::FfmpegLogRoute(MediaLogSink sink, bool verbose, bool held)
    : sink_(std::move(sink)),
      verbose_(verbose),
      max_level_(verbose ? AV_LOG_WARNING : AV_LOG_ERROR),
      holding_(held) {
  const std::lock_guard<std::mutex> lock(FfmpegLogState::Mutex());
  previous_ = FfmpegLogState::Current();
  FfmpegLogState::Current() = this;
  av_log_set_callback(FfmpegLogState::Callback);
}

FfmpegLogRoute::~FfmpegLogRoute() {
  const std::lock_guard<std::mutex> lock(FfmpegLogState::Mutex());
  if (!pending_.empty()) {
    if (holding_) {
      FfmpegLogState::Hold(*this, pending_, false);
    } else {
      FfmpegLogState::EmitLine(*this, pending_);
    }
  }
  FfmpegLogState::ReleaseHeld(*this);
  FfmpegLogState::Current() = previous_;
  if (previous_ == nullptr) av_log_set_callback(av_log_default_callback);
}

std::int64_t FfmpegLogRoute::errors_logged() const {
  const std::lock_guard<std::mutex> lock(FfmpegLogState::Mutex());
  return errors_logged_;
}

void FfmpegLogRoute::Write(std::string_view line) {
  const std::lock_guard<std::mutex> lock(FfmpegLogState::Mutex());
  FfmpegLogState::EmitLine(*this, line);
}

void FfmpegLogRoute::Release() {
  const std::lock_guard<std::mutex> lock(FfmpegLogState::Mutex());
  FfmpegLogState::ReleaseHeld(*this);
}

std::string FfmpegLogRoute::held_error() const {
  const std::lock_guard<std::mutex> lock(FfmpegLogState::Mutex());
  return held_error_;
}

}  // namespace vorlith::media
