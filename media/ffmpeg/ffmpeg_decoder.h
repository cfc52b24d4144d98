// Demuxes one video stream of a file and decodes it: each decoded frame
// once, in the order the decoder outputs them (presentation order), one at
// a time. After the first frame, a packet or frame that fails to decode is
// reported, counted and skipped, and decoding goes on; before it, what
// fails is the start of a stream cut mid-GOP, skipped without a word. The
// file is the only one read: whatever other file or URL it names (a
// playlist's) is refused. A stop (platform/stop_request.h) ends its reads
// and its probe, and throws platform::Stopped, as does a cancel of its
// reads.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "decoder_frames.h"
#include "descriptor_avio.h"
#include "ffmpeg_log.h"
#include "frame_ranges.h"
#include "frame_times.h"

namespace vorlith::media {

// FFmpeg's text for an error code ("Invalid data found when processing
// input").
std::string FfmpegErrorText(int error);

// The stream's average frame rate, else its base rate; 0/1 when neither is
// known.
AVRational StreamFrameRate(const AVStream& stream);

class FfmpegDecoder {
 public:
  // Reads the container from `input`, picks stream `stream_index` or, when
  // it is empty, the best video stream (never cover art), and opens its
  // decoder with the threads that suit the stream (decoder_threads.h),
  // decoding into the host's frames where `frames` is given. Every fault
  // throws a MediaError "<input_name>: <cause>". Reports of frames that
  // fail to decode go to `log`; it and `frames` must outlive the decoder.
  FfmpegDecoder(std::unique_ptr<DescriptorInput> input, std::string input_name,
                std::optional<int> stream_index, FfmpegLogRoute& log,
                DecoderFrames* frames = nullptr);
  ~FfmpegDecoder();
  FfmpegDecoder(const FfmpegDecoder&) = delete;
  FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

  const AVFormatContext& format() const { return *format_; }
  const AVStream& stream() const { return *stream_; }
  const AVCodecContext& codec() const { return *codec_; }
  const std::string& input_name() const { return input_name_; }

  // The next frame, or null at the end of the stream. It stays valid until
  // the next call; the caller may take its references (av_frame_move_ref).
  AVFrame* NextFrame();
  // Ends the reads of the input, from any thread: the one waiting now, and
  // every later one; the call reading then throws platform::Stopped.
  void CancelReads() { input_->Cancel(); }
  // Throws the MediaError "<input_name>: <cause>", followed by FFmpeg's own
  // word on the fault where its log holds one.
  [[noreturn]] void Fail(const std::string& cause) const;

  // Frames delivered so far, which is also the number of the next one.
  std::int64_t frames_decoded() const { return frames_decoded_; }
  // Packets of the stream that the decoder dropped before the first frame
  // it could decode, known once that frame is out: a capture cut in the
  // middle of a group of pictures begins with them. What fails before the
  // first frame is not damage: frame 0 is the first frame that decodes,
  // as the ffmpeg program numbers it.
  std::int64_t leading_packets_skipped() const { return leading_packets_skipped_; }
  // Packets that decoded to nothing, and frames rejected.
  std::int64_t frames_lost() const { return frames_lost_; }
  // Frames delivered with errors that the decoder concealed.
  std::int64_t frames_damaged() const { return frames_damaged_; }
  // Errors that FFmpeg logged with no lost or damaged frame to show for
  // them, such as a container cut short, whose demuxer ends it as if whole.
  std::int64_t input_errors() const { return input_errors_; }
  // Where the faults told so far fell (FrameStream::Damage::frames): the
  // frame each report names, and once the stream has ended, the last frame
  // for those told after it.
  const std::vector<FrameRange>& damaged_frames() const { return damaged_frames_.ranges(); }
  // What the times of the frames delivered so far say; where the decoder
  // told of any damage (a damaged container drops packets with the frames
  // it damages), a gap of whole frames in the times is the damage's, not
  // time.
  Timing timing() const {
    return times_->timing(frames_lost_ > 0 || frames_damaged_ > 0 || input_errors_ > 0);
  }

 private:
  void Open(std::optional<int> stream_index, DecoderFrames* frames);
  // The index of the stream libavformat ranks best among the video
  // streams, cover art left out.
  int BestVideoStream() const;
  // Frees what FFmpeg allocated; the decoder's threads stop here, before
  // the input goes.
  void Free();
  // Reads packets until one of the stream reaches the decoder, or starts
  // draining it at the end of the input.
  void SendNextPacket();
  // Takes note of the first frame: what went before it was skipped.
  void Start(const AVFrame& first);
  // libavformat's call to open another file or URL, which it is refused.
  static int RefuseNestedOpen(AVFormatContext* format, AVIOContext** pb, const char* url, int flags,
                              AVDictionary** options);
  // Throws when the file asked for another to be opened.
  void CheckNestedOpens() const;
  // Reports the errors that FFmpeg logged since the last call as an error
  // in the input, unless a report of a lost or damaged frame was made since
  // then, or is made for one of the frames that were on their way through
  // the decoder when FFmpeg logged them; `ended`: the stream has ended, and
  // no frame is on its way any more.
  void CheckLoggedErrors(bool ended);
  // Reports errors that FFmpeg logged as one error in the input, at `frame`.
  void ReportLoggedError(std::int64_t frame);
  // A report line for the frame about to be decoded, whose number is kept
  // among the damaged frames; after the tenth line only a count is kept,
  // told when the stream ends.
  void Report(std::string_view what);
  // The same for `frame`, which is no lower than any reported before.
  void ReportAt(std::int64_t frame, std::string_view what);

  std::unique_ptr<DescriptorInput> input_;
  std::string input_name_;
  FfmpegLogRoute& log_;
  AVFormatContext* format_ = nullptr;
  AVStream* stream_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  // The first file or URL that the file asked to be opened.
  std::string refused_url_;
  bool draining_ = false;
  bool ended_ = false;
  bool started_ = false;
  // Until the first frame: the packets sent, and the timestamps of the
  // last of them, enough to cover the frames a decoder holds back.
  static constexpr std::int64_t kLeadingTimes = 64;
  std::int64_t leading_packets_ = 0;
  std::array<std::int64_t, kLeadingTimes> leading_times_{};
  std::int64_t leading_packets_skipped_ = 0;
  std::int64_t frames_decoded_ = 0;
  std::int64_t frames_lost_ = 0;
  std::int64_t frames_damaged_ = 0;
  std::int64_t input_errors_ = 0;
  std::int64_t reports_ = 0;
  std::int64_t reports_checked_ = 0;
  std::int64_t errors_logged_ = 0;
  // The frame delivered when FFmpeg logged errors that no report explains
  // yet, and how many frames more may still explain them.
  std::optional<std::int64_t> unexplained_since_;
  int unexplained_wait_ = 0;
  FrameRanges damaged_frames_;
  std::optional<FrameTimes> times_;
};

}  // namespace vorlith::media
