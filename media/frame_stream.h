// A stream of 8-bit 4:2:0 frames, read in order into caller-owned planes:
// a YUV4MPEG2 stream (Y4mReader) or the video of any file that FFmpeg's
// libraries decode (FfmpegReader). A source clip reads either alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plane_buffer.h"
#include "stream_format.h"
#include "y4m_header.h"

namespace vorlith::media {

// What the frames' own times say, where a stream has them.
struct Timing {
  // Whether a frame's time strayed by half a frame or more from the rate
  // that the stream's format states.
  bool varied = false;
  // The frames whose duration is known, and the sum of their durations.
  std::int64_t frames = 0;
  double seconds = 0;

  // Frames a second over those frames; none where no duration is known.
  std::optional<double> average_rate() const;
  // Whether that average strays by more than 1% from `rate` (or there is
  // no rate): a copy said to run at `rate` would play markedly too fast or
  // too slow.
  bool Departs(const std::optional<Ratio>& rate) const;
  // "the frame rate varied: 40 frames over 2.000 s, an average of 20.000 a
  // second", as far as it is known.
  std::string Describe() const;
};

// "25:1", or "unknown".
std::string RateText(const std::optional<Ratio>& rate);

class FrameStream {
 public:
  virtual ~FrameStream() = default;

  // The frame size, rate, field order and colour tags.
  virtual const StreamFormat& format() const = 0;
  // The header a y4m copy of the stream begins with: by default the one
  // that `ffmpeg -f yuv4mpegpipe` writes for the format.
  virtual Y4mHeader y4m_header() const { return Y4mHeaderFor(format()); }
  // The frames in the stream when its file tells, else 0.
  virtual std::int64_t frame_count() const = 0;
  // The frames delivered so far, which is also the 0-based number of the
  // next frame.
  virtual std::int64_t frames_read() const = 0;
  // Reads the next frame into `planes`, which must have the sizes that
  // format() gives (std::invalid_argument otherwise), and its FRAME line's
  // parameters into `frame_parameters` unless that is null (empty where the
  // stream has none). Returns false at the end of the stream; a fault
  // throws MediaError.
  virtual bool ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount],
                         std::string* frame_parameters) = 0;

  // What went wrong in a stream that is decoded, which goes on past damage:
  // frames that could not be decoded and are missing, frames decoded with
  // errors that the decoder concealed, and faults of the file that no frame
  // shows (a container cut short). All 0 for a stream that is only read.
  struct Damage {
    std::int64_t frames_lost = 0;
    std::int64_t frames_damaged = 0;
    std::int64_t file_errors = 0;
    bool any() const { return frames_lost > 0 || frames_damaged > 0 || file_errors > 0; }
  };
  virtual Damage damage() const { return {}; }
  // What the times of the frames read so far say; nothing for a stream
  // whose frames have no times of their own (YUV4MPEG2).
  virtual Timing timing() const { return {}; }
};

}  // namespace vorlith::media
