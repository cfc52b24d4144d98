/*
 * Computes a stream's average rate from the frames' own times and describes it, fills a pool frame
 * through ReadFrame, and describes a stream format to the host.
 */
#include "frame_stream.h"

#include <cmath>
#include <cstdio>

#include "frame_planes.h"

namespace vorlith::media {

std::optional<double> Timing::average_rate() const {
  if (frames <= 0 || seconds <= 0) return std::nullopt;
  return static_cast<double>(frames) / seconds;
}

bool Timing::Departs(const std::optional<Ratio>& rate) const {
  const std::optional<double> average = average_rate();
  if (!average) return false;
  // A known average with no stated rate to match always departs.
  if (!rate) return true;
  const double stated = static_cast<double>(rate->numerator) / rate->denominator;
  // For 40 frames over 2.0 s, the average is 20; with a stated 25, |20 - 25| = 5 is more than
  // 0.25, so it departs.
  return std::abs(*average - stated) > 0.01 * stated;
}

std::string Timing::Describe() const {
  std::string text = varied ? "the frame rate varied" : "the frames' times give another rate";
  if (const std::optional<double> average = average_rate()) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ": %lld frames over %.3f s, an average of %.3f a second",
                  static_cast<long long>(frames), seconds, *average);
    text += numbers;
  }
  return text;
}

PVideoFrame PlaneStream::ReadHostFrame(host::FramePool& frames, FrameInfo* info) {
  PVideoFrame frame = frames.NewFrame(VideoInfoOf(format()));
  // At the end of the stream, the new pool frame is dropped and null is returned.
  if (!ReadFrame(host::WritablePlanes(frame).data(), info)) return nullptr;
  return frame;
}

VideoInfo VideoInfoOf(const StreamFormat& format) {
  VideoInfo vi;
  vi.width = format.width;
  vi.height = format.height;
  // An unknown rate leaves VideoInfo's own fps values.
  if (format.frame_rate) {
    vi.fps_numerator = static_cast<unsigned>(format.frame_rate->numerator);
    vi.fps_denominator = static_cast<unsigned>(format.frame_rate->denominator);
  }
  vi.pixel_type = VideoInfo::CS_I420;
  return vi;
}

std::string RateText(const std::optional<Ratio>& rate) {
  if (!rate) return "unknown";
  return std::to_string(rate->numerator) + ":" + std::to_string(rate->denominator);
}

}  // namespace vorlith::media
