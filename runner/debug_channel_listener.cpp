#include "debug_channel_listener.h"

#include <chrono>

#include "descriptor_io.h"
#include "terminal.h"

namespace vorlith::runner {

// Messages to standard error that fail have nowhere left to go, so what
// platform::WriteAll says of them is not looked at.
using platform::WriteAll;

DebugChannelListener::DebugChannelListener(const ListenerOptions& options,
                                           insight::ReportTally& tally)
    : show_reports_(options.show_reports),
      keep_reports_(options.keep_reports),
      tally_(tally),
      tap_(std::make_unique<platform::DebugChannelTap>(
          [this](std::string_view bytes) { Receive(bytes); })) {
  real_stderr_ = tap_->standard_error();
  progress_shown_ = options.progress && platform::TerminalTakesControlSequences(real_stderr_);
  if (tap_->taken_by_debugger()) {
    Say("framehost: a debugger is attached and takes the report lines; they are not counted");
  }
}

DebugChannelListener::~DebugChannelListener() {
  try {
    Finish();
  } catch (...) {
    // What went wrong while hearing was for Finish to tell.
  }
}

void DebugChannelListener::Finish() {
  if (!tap_) return;
  EndProgress();
  tap_->Stop();  // every byte sent so far has been heard
  PassRest();
  tap_.reset();
  real_stderr_ = -1;
}

std::int64_t DebugChannelListener::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void DebugChannelListener::Receive(std::string_view bytes) {
  std::lock_guard lock(terminal_);
  pending_.append(bytes);
  std::size_t end;
  while ((end = pending_.find('\n')) != std::string::npos) {
    const std::string line = pending_.substr(0, end + 1);
    pending_.erase(0, end + 1);
    const bool report = tally_.Count(std::string_view(line).substr(0, line.size() - 1));
    if (report && keep_reports_) reports_ += line;
    if (!report || show_reports_) Write(line);
  }
}

void DebugChannelListener::EndProgress() {
  std::lock_guard lock(terminal_);
  ClearProgress();
  progress_drawn_ = false;
}

void DebugChannelListener::PassRest() {
  std::lock_guard lock(terminal_);
  if (!pending_.empty()) Write(pending_);
  pending_.clear();
}

void DebugChannelListener::Progress(std::int64_t done, FrameTotal total) {
  if (!progress_shown_) return;
  std::lock_guard lock(terminal_);
  done_ = done;
  total_ = total;
  // A few redraws a second are enough for a person to read; every other
  // redraw, around the lines that pass, shows the count of this moment.
  const std::int64_t now = NowNs();
  if (now - drawn_ns_ < 100'000'000 && done != total.frames) return;
  drawn_ns_ = now;
  ClearProgress();
  progress_drawn_ = true;
  DrawProgress();
}

void DebugChannelListener::AdmitFrames(std::int64_t frames) {
  std::lock_guard lock(terminal_);
  tally_.AdmitFrames(frames);
}

void DebugChannelListener::KeepEvidence(std::int64_t frame,
                                        const std::optional<insight::EvidenceCounts>& evidence,
                                        std::uint8_t stream_flags) {
  std::lock_guard lock(terminal_);
  tally_.KeepEvidence(frame, evidence, stream_flags);
}

void DebugChannelListener::Say(const std::string& line) {
  const std::string bytes = line + "\n";
  // While listening, the line joins the plugin's on the channel, so that
  // it passes after every report line sent before it (the decoder's word on
  // frame 13 never comes before frame 1's report). Not under the lock,
  // which hearing takes.
  if (tap_) {
    tap_->Send(bytes);
  } else {
    WriteAll(platform::kStandardError, bytes.data(), bytes.size());
  }
}

// Callers hold terminal_.
void DebugChannelListener::Write(const std::string& bytes) {
  ClearProgress();
  WriteAll(real_stderr_, bytes.data(), bytes.size());
  DrawProgress();
}

void DebugChannelListener::ClearProgress() {
  if (progress_drawn_) WriteAll(real_stderr_, "\r\033[K", 4);
}

void DebugChannelListener::DrawProgress() {
  if (!progress_drawn_) return;
  const double seconds = static_cast<double>(NowNs() - started_ns_) / 1e9;
  const std::string line = ProgressLine(done_, total_, seconds);
  WriteAll(real_stderr_, line.data(), line.size());
}

}  // namespace vorlith::runner
