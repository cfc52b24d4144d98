// What the runner learns from the report lines on the debug channel, the
// way a debug-output viewer reads them: "\r<position> frame=<n> --- Blocks=<count>\n".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame_record.h"

namespace vorlith::insight {

// One report line's three numbers, as sent.
struct FrameReport {
  std::int64_t frame = 0;
  std::int64_t position = 0;  // the cycle position the line states (frame % 5 from this plugin)
  std::int64_t blocks = 0;

  friend bool operator==(const FrameReport&, const FrameReport&) = default;
};

// A report's count as the analyses take it: between 0 and 2^40, far beyond
// any frame's blocks, so that no arithmetic on it can overflow whatever
// another program's line says.
std::int64_t BoundedBlocks(std::int64_t blocks);

// The numbers of `line` (without its line feed) if it is a report line.
std::optional<FrameReport> ParseReportLine(std::string_view line);

// The reported frames among the first frames of a run: how many, and how
// many at each cycle position (the frame number modulo 5).
struct ReportedFrames {
  std::int64_t total = 0;
  std::array<std::int64_t, 5> by_position{};
};

// The report lines of a run, kept as one record a frame. A plugin may send
// any line, so what is kept is bounded by the frames the run has made, not
// by what the lines say:
//  - a line for a frame the run has not yet admitted (or before frame 0)
//    is counted as ignored and kept nowhere else;
//  - two lines for one frame (two filters reporting on one clip) keep the
//    larger count;
//  - the cycle position of a frame is its number modulo 5, whatever
//    position the line states.
class ReportTally {
 public:
  // From now on, lines for frames 0 to frames - 1 are kept. The run admits
  // each frame just before asking for it, so a line can never come before
  // its frame is admitted.
  void AdmitFrames(std::int64_t frames) { records_.Extend(frames); }
  // Keeps `line` (without its line feed) if it is a report line; whether
  // it is one.
  bool Count(std::string_view line);
  // Keeps `report`, or counts it as ignored.
  void Take(const FrameReport& report);
  // Keeps the evidence and the stream's flags of an admitted frame in its
  // record, beside its count (see insight::KeepEvidence).
  void KeepEvidence(std::int64_t frame, const std::optional<EvidenceCounts>& evidence,
                    std::uint8_t stream_flags);

  const FrameRecords& records() const { return records_; }
  // The report lines for frames that were not admitted when they came.
  std::int64_t ignored() const { return ignored_; }
  // The reported frames among frames 0 to frames - 1.
  ReportedFrames Reported(std::int64_t frames) const;
  // "3 reported (by cycle position 0:0 1:0 2:1 3:2 4:0)" of frames 0 to
  // frames - 1, and "; 2 report lines for frames not asked for, ignored"
  // where there were any.
  std::string Describe(std::int64_t frames) const;

 private:
  FrameRecords records_;
  std::int64_t ignored_ = 0;
};

}  // namespace vorlith::insight
