// Listens on the debug channel, where the plugin's report lines go
// (platform/debug_channel.h), and passes every byte on to the real standard
// error unchanged while it counts the report lines; the report lines
// themselves may be held back, and kept for a file of their own. When
// standard error is a terminal, a progress line is kept at the bottom and
// redrawn around what passes.
//
// Locking: everything written to standard error, and the line being
// gathered, are guarded by one lock, held only while bytes are written and
// never while the caller's thread runs other code (the plugin, a frame
// request); so a line that the plugin sends from the thread that calls
// Progress or Say cannot find the lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "debug_channel.h"
#include "progress_line.h"
#include "report_tally.h"

namespace vorlith::runner {

// What the listener shows on standard error, and what it keeps.
struct ListenerOptions {
  bool progress = true;       // the progress line (shown only on a terminal)
  bool show_reports = true;   // the report lines; every other line passes always
  bool keep_reports = false;  // the report lines, for reports()
};

class DebugChannelListener {
 public:
  // The report lines are counted into `tally`, which must outlive the
  // listener.
  DebugChannelListener(const ListenerOptions& options, insight::ReportTally& tally);
  ~DebugChannelListener();
  DebugChannelListener(const DebugChannelListener&) = delete;
  DebugChannelListener& operator=(const DebugChannelListener&) = delete;

  // Frames done so far, of `total` as far as it is known.
  void Progress(std::int64_t done, FrameTotal total);
  // Writes a line of the runner's own to the real standard error, after
  // the lines the plugin sent before it.
  void Say(const std::string& line);
  // From now on report lines of frames 0 to frames - 1 are counted (see
  // insight::ReportTally::AdmitFrames).
  void AdmitFrames(std::int64_t frames);
  // Keeps the evidence and flags of an admitted frame beside its count
  // (see insight::ReportTally::KeepEvidence).
  void KeepEvidence(std::int64_t frame, const std::optional<insight::EvidenceCounts>& evidence,
                    std::uint8_t stream_flags);
  // The real standard error while listening, where the listener writes.
  int standard_error() const { return real_stderr_; }
  // Restores standard error and waits for the last bytes: the tally is
  // complete. Afterwards Say writes straight to standard error.
  void Finish();
  // The report lines heard, as they were sent, when kept: complete after
  // Finish.
  const std::string& reports() const { return reports_; }

 private:
  // Takes bytes from the channel, on any thread: whole lines are counted
  // and passed on.
  void Receive(std::string_view bytes);
  // Passes on what is left of a line that was never ended.
  void PassRest();
  // Takes the progress line away for good, as listening ends.
  void EndProgress();
  void Write(const std::string& bytes);
  void ClearProgress();
  void DrawProgress();
  static std::int64_t NowNs();

  int real_stderr_ = -1;
  bool progress_shown_ = false;  // asked for, and standard error is a terminal
  bool show_reports_;
  bool keep_reports_;
  std::string reports_;  // guarded by terminal_ while listening
  std::mutex terminal_;
  // Whether the progress line stands on the terminal now; it is drawn from
  // the frames done at the moment of drawing.
  bool progress_drawn_ = false;
  std::int64_t done_ = 0;
  FrameTotal total_;
  std::string pending_;  // bytes of a line not yet ended; guarded by terminal_
  std::int64_t started_ns_ = NowNs();
  std::int64_t drawn_ns_ = 0;
  insight::ReportTally& tally_;  // guarded by terminal_ while listening
  // Hears the channel until Finish; last, so that it is made once the rest
  // is ready for what it hears.
  std::unique_ptr<platform::DebugChannelTap> tap_;
};

}  // namespace vorlith::runner
