/*
 * Turns a finished or stopped run into its stats and its messages on standard error. CompleteStats
 * fills a RunStats from the clip chain and its stream. SaySummary and RefuseDamage then read the
 * input name, decoding errors and segments that it set. RefuseUnkeptTime throws RunError when
 * frame times depart from the rate in the y4m header. SayInterrupted reports a run stopped part
 * way through.
 */
#include "run_summary.h"

#include <cstdio>

#include "analysis.h"
#include "cadence_segments.h"
#include "field_evidence.h"
#include "run_error.h"
#include "y4m_header.h"

namespace vorlith::runner {
namespace {

// Copies the three counts and turns each damaged range into the insight form, in the same order.
// The trailing braces start that list empty.
insight::DecodeErrors DecodeErrorsOf(const media::FrameStream::Damage& damage) {
  insight::DecodeErrors errors{damage.frames_lost, damage.frames_damaged, damage.file_errors, {}};
  for (const media::FrameRange& range : damage.frames) {
    errors.frames.push_back({range.first, range.last});
  }
  return errors;
}

// How long the frames last: by their own times where every frame has one,
// else at the rate the stream states.
std::optional<double> Duration(const media::FrameStream& stream,
                               const std::optional<media::Ratio>& rate, int frames) {
  const media::Timing timing = stream.timing();
  // The stream's own times are used only when it timed exactly as many frames as were done, with a
  // positive total: 1799 timed frames over 75.0 s give 75.0.
  if (frames > 0 && timing.frames == frames && timing.seconds > 0) return timing.seconds;
  if (!rate || rate->numerator <= 0) return std::nullopt;
  // Otherwise frames times the frame period: 1799 frames at 30000/1001 give 1799×1001/30000 ≈
  // 60.03 s. No rate, or a numerator of zero or less, leaves the duration unknown.
  return static_cast<double>(frames) * rate->denominator / rate->numerator;
}

}  // namespace

void CompleteStats(insight::RunStats& stats, const ClipChain& chain, int frames) {
  const VideoInfo& video = chain.source->GetVideoInfo();
  stats.input = chain.input_name;
  stats.frames = frames;
  stats.blocks_per_frame = ScanGridOf(video.width, video.height).blocks;
  stats.evidence_blocks = insight::EvidenceBlocksOf(video.width, video.height);
  stats.threshold = chain.Threshold();
  const std::optional<media::Ratio> rate = chain.source->stream().format().frame_rate;
  if (rate) stats.ivtc.stream_rate = insight::FrameRate{rate->numerator, rate->denominator};
  stats.duration = Duration(chain.source->stream(), rate, frames);
  stats.decode_errors = DecodeErrorsOf(chain.source->stream().damage());
  stats.ivtc.stream_index = chain.source->stream().format().stream_index;
  // FindSegments is given the stats only after every field above is set.
  FindSegments(stats);
}

void SayInterrupted(const std::string& input_name, int frames, const insight::ReportTally& tally,
                    bool quiet) {
  std::fprintf(stderr, "framehost: %s: interrupted after %d frames", input_name.c_str(), frames);
  // `quiet` drops only the tally; the frame count and the line end are still written.
  if (!quiet) std::fprintf(stderr, ", %s", tally.Describe(frames).c_str());
  std::fputc('\n', stderr);
}

void SaySummary(const insight::RunStats& stats, const media::FrameStream& stream) {
  std::string summary =
      std::to_string(stats.frames) + " frames processed, " + stats.tally.Describe(stats.frames);
  if (const media::Timing timing = stream.timing();
      timing.varied || timing.Departs(media::Y4mHeaderRate(stream.format()))) {
    summary += "; " + timing.Describe();
  }
  if (stats.decode_errors.any()) summary += "; " + DescribeDecodeErrors(stats.decode_errors);
  std::fprintf(stderr, "framehost: %s: %s\n", stats.input.c_str(), summary.c_str());
  for (const insight::CadenceSegment& segment : stats.segments) {
    std::fprintf(stderr, "  %s\n", DescribeSegment(segment).c_str());
  }
}

void RefuseDamage(const insight::RunStats& stats, bool wrote) {
  // A stream with no decoding errors returns without a message. The note that no output was
  // written is added only when `wrote` is set.
  if (!stats.decode_errors.any()) return;
  throw RunError(stats.input + ": " + DescribeDecodeErrors(stats.decode_errors) +
                 "; the analysis is incomplete" + (wrote ? ", and no output was written" : ""));
}

void RefuseUnkeptTime(const std::string& frames_output, const media::FrameStream& stream) {
  const media::Timing timing = stream.timing();
  const media::Ratio rate = media::Y4mHeaderRate(stream.format());
  // Checked against the rate the y4m header states, the same rate SaySummary compares with.
  if (!timing.Departs(rate)) return;
  throw RunError(frames_output + ": " + timing.Describe() + ", but the y4m header says " +
                 media::RateText(rate) +
                 ", so the copy would not keep time; make the rate constant first (as ffmpeg "
                 "-fps_mode cfr does) and read that");
}

}  // namespace vorlith::runner
