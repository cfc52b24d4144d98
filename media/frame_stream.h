// A stream of 8-bit 4:2:0 frames, read in order into the host's frames: a
// YUV4MPEG2 stream (Y4mReader) or the video of any file that FFmpeg's
// libraries decode (through framehost's FFmpeg module, ffmpeg_module.h). A
// source clip reads either alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame_pool.h"
#include "plane_buffer.h"
#include "plugin_interface.h"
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
  // second", as far as it is known; where the frames kept one rate, "the
  // frames' times give another rate: ...".
  std::string Describe() const;
};

// Frames first to last of a stream, both included.
struct FrameRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  friend bool operator==(const FrameRange&, const FrameRange&) = default;
};

// "25:1", or "unknown".
std::string RateText(const std::optional<Ratio>& rate);

// What the input says of how one frame's fields were coded and are to be
// shown: the decoder's flags, or a y4m stream's interlacing tag.
struct FrameFlags {
  // Whether the input says anything of the frame's fields; where it does
  // not (a y4m stream without an I tag, a codec without field coding), the
  // three flags after it are false and mean nothing.
  bool stated = false;
  bool interlaced = false;
  bool top_field_first = false;
  // Whether the input can mark a field that is shown twice (MPEG-2's
  // repeat_first_field, H.264's picture timing, a y4m frame's own I
  // parameter), and whether it marks one of this frame's: soft telecine.
  bool repeat_stated = false;
  bool repeat_field = false;
  friend bool operator==(const FrameFlags&, const FrameFlags&) = default;
};

// What a frame carries besides its samples.
struct FrameInfo {
  // A y4m frame's FRAME parameters: the text between "FRAME" and the
  // newline, empty or beginning with a space; empty for other streams.
  std::string parameters;
  FrameFlags flags;
};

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
  // Where the file does not count its frames (a transport or program
  // stream): how many its duration holds at its rate, else 0. An estimate
  // for the progress line, never a frame number.
  virtual std::int64_t estimated_frame_count() const { return 0; }
  // The frames delivered so far, which is also the 0-based number of the
  // next frame.
  virtual std::int64_t frames_read() const = 0;
  // The next frame, of the size that format() gives, and what it carries
  // besides into `info` unless that is null; null at the end of the stream.
  // A fault throws MediaError, and a read that gives up for a stop
  // (platform/stop_request.h) throws platform::Stopped. A stream that reads
  // into the caller's memory fills a frame of `frames`, which the caller
  // then holds alone; a stream that decodes into frames of the host's
  // itself hands over the frame it decoded into, which its decoder may
  // still hold as a reference: then the frame is shared, and whoever writes
  // into it takes a copy first (IScriptEnvironment::MakeWritable).
  virtual PVideoFrame ReadHostFrame(host::FramePool& frames, FrameInfo* info) = 0;

  // What went wrong in a stream that is decoded, which goes on past damage:
  // frames that could not be decoded and are missing, frames decoded with
  // errors that the decoder concealed, and faults of the file that no frame
  // shows (a container cut short); and where they fell, in frame order: a
  // damaged frame, the frame after frames lost, the frame decoded when a
  // fault of the file was told (the last frame for what came after it).
  // All empty for a stream that is only read.
  struct Damage {
    std::int64_t frames_lost = 0;
    std::int64_t frames_damaged = 0;
    std::int64_t file_errors = 0;
    std::vector<FrameRange> frames;
    bool any() const { return frames_lost > 0 || frames_damaged > 0 || file_errors > 0; }
  };
  virtual Damage damage() const { return {}; }
  // What the times of the frames read so far say; nothing for a stream
  // whose frames have no times of their own (YUV4MPEG2).
  virtual Timing timing() const { return {}; }
};

// A frame stream that reads each frame into planes its caller owns.
class PlaneStream : public FrameStream {
 public:
  // Reads the next frame into `planes`, which must have the sizes that
  // format() gives (std::invalid_argument otherwise), and what it carries
  // besides into `info` unless that is null. Returns false at the end of
  // the stream; a fault throws MediaError.
  virtual bool ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount], FrameInfo* info) = 0;
  // A frame of `frames` that ReadFrame filled.
  PVideoFrame ReadHostFrame(host::FramePool& frames, FrameInfo* info) override;
};

// A host frame's description of a stream's frames: its size, I420.
VideoInfo VideoInfoOf(const StreamFormat& format);

}  // namespace vorlith::media
