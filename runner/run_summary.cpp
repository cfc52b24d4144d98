#include "run_summary.h"

#include <cstdio>

#include "analysis.h"
#include "cadence_segments.h"
#include "field_evidence.h"
#include "run_error.h"

namespace vorlith::runner {
namespace {

// What a decoder that went on past damage has to say, or "".
std::string DescribeDamage(const media::FrameStream::Damage& damage) {
  std::string text;
  const auto add = [&](std::int64_t count, const char* one, const char* many) {
    if (count == 0) return;
    text += text.empty() ? "" : ", ";
    text += std::to_string(count) + (count == 1 ? one : many);
  };
  add(damage.frames_lost, " frame lost to decoding errors", " frames lost to decoding errors");
  add(damage.frames_damaged, " frame decoded with errors", " frames decoded with errors");
  add(damage.file_errors, " error in the file", " errors in the file");
  return text;
}

// How long the frames last: by their own times where every frame has one,
// else at the rate the stream states.
std::optional<double> Duration(const media::FrameStream& stream,
                               const std::optional<media::Ratio>& rate, int frames) {
  const media::Timing timing = stream.timing();
  if (frames > 0 && timing.frames == frames && timing.seconds > 0) return timing.seconds;
  if (!rate || rate->numerator <= 0) return std::nullopt;
  return static_cast<double>(frames) * rate->denominator / rate->numerator;
}

}  // namespace

void CompleteStats(insight::RunStats& stats, const ClipChain& chain, int frames) {
  const VideoInfo& video = chain.source->GetVideoInfo();
  stats.input = chain.input_name;
  stats.frames = frames;
  stats.blocks_per_frame = ScanGridOf(video.width, video.height).blocks;
  stats.evidence_blocks = insight::EvidenceBlocksOf(video.width, video.height);
  stats.threshold = chain.GivenThreshold();
  const std::optional<media::Ratio> rate = chain.source->stream().format().frame_rate;
  if (rate) stats.ivtc.stream_rate = insight::FrameRate{rate->numerator, rate->denominator};
  stats.duration = Duration(chain.source->stream(), rate, frames);
  FindSegments(stats);
}

void SayInterrupted(const std::string& input_name, int frames, const insight::ReportTally& tally,
                    bool quiet) {
  std::fprintf(stderr, "framehost: %s: interrupted after %d frames", input_name.c_str(), frames);
  if (!quiet) std::fprintf(stderr, ", %s", tally.Describe(frames).c_str());
  std::fputc('\n', stderr);
}

void SaySummary(const insight::RunStats& stats, const media::FrameStream& stream) {
  std::string summary =
      std::to_string(stats.frames) + " frames processed, " + stats.tally.Describe(stats.frames);
  if (const media::Timing timing = stream.timing(); timing.varied) {
    summary += "; " + timing.Describe();
  }
  std::fprintf(stderr, "framehost: %s: %s\n", stats.input.c_str(), summary.c_str());
  for (const insight::CadenceSegment& segment : stats.segments) {
    std::fprintf(stderr, "  %s\n", DescribeSegment(segment).c_str());
  }
}

void RefuseDamage(const std::string& input_name, const media::FrameStream& stream, bool wrote) {
  const media::FrameStream::Damage damage = stream.damage();
  if (!damage.any()) return;
  throw RunError(input_name + ": " + DescribeDamage(damage) + "; the analysis is incomplete" +
                 (wrote ? ", and no output was written" : ""));
}

void RefuseUnkeptTime(const std::string& frames_output, const media::FrameStream& stream) {
  const media::Timing timing = stream.timing();
  const std::optional<media::Ratio>& rate = stream.format().frame_rate;
  if (!timing.varied || !timing.Departs(rate)) return;
  throw RunError(frames_output + ": " + timing.Describe() + ", but the y4m header says " +
                 media::RateText(rate) +
                 ", so the copy would not keep time; make the rate constant first (as ffmpeg "
                 "-fps_mode cfr does) and read that");
}

}  // namespace vorlith::runner
