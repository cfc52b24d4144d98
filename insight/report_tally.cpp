/*
 * Parses report lines of the form "\r<position> frame=<n> --- Blocks=<count>" and keeps each count
 * in the record of its frame. Count parses a line and passes a match to Take. Take drops reports
 * for frames outside the admitted records, counting them as ignored, and keeps the larger count
 * when a frame is reported twice. Reported and Describe summarise the reported frames by cycle
 * position, frame modulo 5.
 */
#include "report_tally.h"

#include <algorithm>
#include <charconv>

namespace vorlith::insight {
namespace {

// Reads an optionally signed decimal at the front of `text`.
bool TakeNumber(std::string_view& text, long long* value) {
  // from_chars takes a leading minus but no plus sign or whitespace, and fails on a value out of
  // range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool TakeText(std::string_view& text, std::string_view expected) {
  if (text.substr(0, expected.size()) != expected) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

std::int64_t BoundedBlocks(std::int64_t blocks) {
  // A negative count becomes 0.
  return std::clamp<std::int64_t>(blocks, 0, std::int64_t{1} << 40);
}

std::optional<FrameReport> ParseReportLine(std::string_view line) {
  long long position = 0, frame = 0, blocks = 0;
  // The line must match exactly from its leading carriage return to its end: any trailing byte, a
  // line feed included, rejects it. The stated position is read but not checked against the frame.
  if (!TakeText(line, "\r") || !TakeNumber(line, &position) || !TakeText(line, " frame=") ||
      !TakeNumber(line, &frame) || !TakeText(line, " --- Blocks=") || !TakeNumber(line, &blocks) ||
      !line.empty()) {
    return std::nullopt;
  }
  return FrameReport{frame, position, blocks};
}

bool ReportTally::Count(std::string_view line) {
  const std::optional<FrameReport> report = ParseReportLine(line);
  if (report) Take(*report);
  return report.has_value();
}

void ReportTally::Take(const FrameReport& report) {
  // Frames not yet admitted, or below 0, are ignored.
  if (report.frame < 0 || report.frame >= records_.size()) {
    ++ignored_;
    return;
  }
  // The count is clamped to the record's own largest value, so the 32-bit field it is narrowed
  // into gets it whole.
  const auto blocks = static_cast<std::uint32_t>(
      std::min<std::int64_t>(BoundedBlocks(report.blocks), FrameRecord::kMostBlocks));
  FrameRecord& record = records_[report.frame];
  // The first report sets the count, and a later one for the same frame keeps the larger.
  record.blocks = record.reported() ? std::max(record.blocks, blocks) : blocks;
}

void ReportTally::KeepEvidence(std::int64_t frame, const std::optional<EvidenceCounts>& evidence,
                               std::uint8_t stream_flags) {
  // Unlike Take, a frame out of range is dropped without being counted as ignored.
  if (frame >= 0 && frame < records_.size()) {
    insight::KeepEvidence(records_[frame], evidence, stream_flags);
  }
}

ReportedFrames ReportTally::Reported(std::int64_t frames) const {
  ReportedFrames reported;
  ForEachReportedFrame(records_, frames, [&](std::int64_t frame, std::int64_t) {
    ++reported.total;
    ++reported.by_position[static_cast<std::size_t>(frame % 5)];
  });
  return reported;
}

std::string ReportTally::Describe(std::int64_t frames) const {
  const ReportedFrames reported = Reported(frames);
  std::string text = std::to_string(reported.total);
  text += " reported (by cycle position";
  for (std::size_t p = 0; p < reported.by_position.size(); ++p) {
    text += ' ';
    text += std::to_string(p);
    text += ':';
    text += std::to_string(reported.by_position[p]);
  }
  text += ')';
  // Singular for exactly one ignored line.
  if (ignored_ > 0) {
    text += "; " + std::to_string(ignored_) +
            (ignored_ == 1 ? " report line for a frame not asked for, ignored"
                           : " report lines for frames not asked for, ignored");
  }
  return text;
}

}  // namespace vorlith::insight
