// Reads the video of any file that FFmpeg's libraries decode, frame by
// frame into 8-bit 4:2:0 planes: caller-owned, as Y4mReader does for
// YUV4MPEG2, or the host's frames that the decoder decoded into. Frames are
// numbered from 0 in the order the decoder outputs them (presentation
// order), each decoded frame exactly once; a few frames at most are decoded
// ahead of the one delivered, so memory does not grow with the clip's
// length. This is the heart of framehost's FFmpeg module.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ffmpeg_module_interface.h"
#include "ffmpeg_reader_options.h"
#include "frame_stream.h"
#include "media_error.h"
#include "media_log.h"
#include "plane_buffer.h"
#include "stream_format.h"

struct AVFrame;

namespace vorlith::media {

// A frame that a reader decoded for the host and has not yet handed over
// (FfmpegReader::DecodeFrame): the host's frame that the decoder decoded
// into, with the decoder's frame that shows it, or a host frame that the
// decoded frame was copied into, whose reference this holds. What is not
// handed over goes back as this ends.
class DecodedFrame {
 public:
  DecodedFrame(DecodedFrame&& other) noexcept;
  DecodedFrame& operator=(DecodedFrame&& other) noexcept;
  ~DecodedFrame();

  const FrameFlags& flags() const { return flags_; }

  struct AvFrameFree {
    void operator()(AVFrame* frame) const;
  };

 private:
  friend class FfmpegReader;
  DecodedFrame(std::unique_ptr<AVFrame, AvFrameFree> decoded, const FhmFrame& host,
               const FhmFrameCalls& calls, const FrameFlags& flags);

  // Null for a copy.
  std::unique_ptr<AVFrame, AvFrameFree> decoded_;
  FhmFrame host_;
  const FhmFrameCalls* calls_;
  FrameFlags flags_;
};

class FfmpegReader : public PlaneStream {
 public:
  // Opens the video in the file that `fd` reads, whose first bytes `peeked`
  // were already read from it (to tell what the input is); `input_name`
  // begins every message. The descriptor stays the caller's. Every fault at
  // open (a file that holds no video stream, an unknown codec, a refused
  // pixel format, a stream that decodes to no frame) throws a MediaError
  // "<input_name>: <cause>". The first frame is decoded here. With
  // `host_frames`, which must outlive the reader, the decoder decodes into
  // the host's frames where it can (decoder_frames.h), and
  // ReadDecodedFrame hands them over.
  FfmpegReader(int fd, std::string_view peeked, std::string input_name, FfmpegReaderOptions options,
               const FhmFrameCalls* host_frames = nullptr);
  ~FfmpegReader() override;
  FfmpegReader(const FfmpegReader&) = delete;
  FfmpegReader& operator=(const FfmpegReader&) = delete;

  // The first frame's size; the stream's average rate (else its base rate)
  // and sample aspect; the field order from the first frame's interlaced
  // and top-field-first flags, as the ffmpeg program takes it for its y4m
  // output (a container's own word can be wrong: H.264 in Matroska is said
  // to be progressive); the colour tags of the frames delivered (yuv420p
  // where they are converted). So a y4m copy's header is the one that
  // `ffmpeg -i FILE -f yuv4mpegpipe -` writes (with -pix_fmt yuv420p where
  // the frames are converted).
  const StreamFormat& format() const override;
  // The container's count, 0 where it does not know.
  std::int64_t frame_count() const override;
  // Where it does not: the container's duration at the stream's rate.
  std::int64_t estimated_frame_count() const override;
  std::int64_t frames_read() const override;

  // Decodes the next frame into `planes`, as PlaneStream says, with the
  // decoder's flags for it (where its codec codes fields: the interlaced
  // and top-field-first flags, and where it can repeat a field, whether
  // it does); a video file has no FRAME parameters. A packet or frame that fails to decode
  // mid-stream is reported to the log (the first ten with the frame number
  // and FFmpeg's text, then a count when the stream ends) and skipped. A
  // fault met while decoding ahead (a frame of another size) is thrown
  // once the frames before it are delivered.
  bool ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount], FrameInfo* info) override;
  // The same, into a frame of the host's, whose reference `frame->handle`
  // the caller then holds: the frame the decoder decoded into, where it
  // shows the whole of one, else a new frame of the host's that it is
  // copied or converted into. The decoder may still hold the frame it
  // decoded into as a reference (then the frame is shared); to hand over
  // frames the decoder has let go of, the reader decodes ahead, a few
  // frames at most, while it holds the next one. Only with `host_frames`
  // (std::logic_error otherwise).
  bool ReadDecodedFrame(FhmFrame* frame, FrameInfo* info);
  // The same in two steps, for a reader that decodes on one thread and
  // hands the frames over on another (decode_ahead.h): the next frame
  // decoded, none at the end; then, on the thread that reads the stream,
  // the frame handed over.
  std::optional<DecodedFrame> DecodeFrame();
  void HandOver(DecodedFrame decoded, FhmFrame* frame);
  // Ends the reads of the input, from any thread, the one waiting now and
  // every later one: the decoding in progress throws platform::Stopped.
  void CancelReads();

  // Frames that failed to decode (or could not be read) and were skipped.
  std::int64_t frames_lost() const;
  // Frames delivered with errors that the decoder concealed.
  std::int64_t frames_damaged() const;
  // Errors that FFmpeg logged with no lost or damaged frame to show for
  // them: a container cut short or damaged, which its demuxer ends as if it
  // were whole (frames after the damage are missing then).
  std::int64_t input_errors() const;
  Timing timing() const override;
  Damage damage() const override;
  // Where the damage fell, as damage() has it, without a copy.
  const std::vector<FrameRange>& damaged_frames() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlith::media
