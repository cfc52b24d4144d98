#include "ffmpeg_decoder.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include "decoder_threads.h"
#include "media_error.h"
#include "stop_request.h"
#include "y4m_text.h"

namespace vorlith::media {
namespace {

// Report lines for frames that fail to decode before only a count is kept.
constexpr std::int64_t kMaxReports = 10;

// A protocol whitelist that allows none: no protocol has this name.
constexpr const char* kNoProtocol = "none";

// Cover art, as an mp3 or an m4a file carries it: a picture, not video.
bool IsAttachedPicture(const AVStream& stream) {
  return (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

}  // namespace

std::string FfmpegErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

AVRational StreamFrameRate(const AVStream& stream) {
  if (stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0) return stream.avg_frame_rate;
  if (stream.r_frame_rate.num > 0 && stream.r_frame_rate.den > 0) return stream.r_frame_rate;
  return {0, 1};
}

FfmpegDecoder::FfmpegDecoder(std::unique_ptr<DescriptorInput> input, std::string input_name,
                             std::optional<int> stream_index, FfmpegLogRoute& log,
                             DecoderFrames* frames)
    : input_(std::move(input)), input_name_(std::move(input_name)), log_(log) {
  // The destructor does not run for a constructor that throws.
  try {
    Open(stream_index, frames);
  } catch (...) {
    Free();
    throw;
  }
}

void FfmpegDecoder::Fail(const std::string& cause) const {
  const std::string reason = log_.held_error();
  if (reason.empty() || cause.find(reason) != std::string::npos)
    throw MediaError(input_name_, cause);
  throw MediaError(input_name_, cause + " (" + reason + ")");
}

int FfmpegDecoder::RefuseNestedOpen(AVFormatContext* format, AVIOContext** /*pb*/, const char* url,
                                    int /*flags*/, AVDictionary** /*options*/) {
  auto& decoder = *static_cast<FfmpegDecoder*>(format->opaque);
  if (decoder.refused_url_.empty()) decoder.refused_url_ = url != nullptr ? url : "";
  return AVERROR(EPERM);
}

void FfmpegDecoder::CheckNestedOpens() const {
  if (refused_url_.empty()) return;
  throw MediaError(input_name_, "it names another file or URL to read, " +
                                    QuoteForMessage(refused_url_) +
                                    ", as a playlist does; framehost reads only the file it is "
                                    "given, never one that a file names");
}

int FfmpegDecoder::BestVideoStream() const {
  int best = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0 && IsAttachedPicture(*format_->streams[best])) {
    // libavformat ranks cover art with the video: the first stream of
    // video that is not a picture then, if there is one.
    best = AVERROR_STREAM_NOT_FOUND;
    for (unsigned s = 0; s < format_->nb_streams; ++s) {
      const AVStream& stream = *format_->streams[s];
      if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !IsAttachedPicture(stream)) {
        best = static_cast<int>(s);
        break;
      }
    }
  }
  if (best == AVERROR_STREAM_NOT_FOUND) Fail("no video stream");
  if (best < 0) Fail(FfmpegErrorText(best));
  return best;
}

void FfmpegDecoder::Open(std::optional<int> stream_index, DecoderFrames* frames) {
  const auto fail = [&](const std::string& cause) {
    // What a stop cut short is no fault of the file.
    if (platform::StopRequested() != 0) throw platform::Stopped();
    CheckNestedOpens();
    Fail(cause);
  };

  format_ = avformat_alloc_context();
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (format_ == nullptr || packet_ == nullptr || frame_ == nullptr) throw std::bad_alloc();
  format_->pb = input_->context();
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Playlists and the like name other files and URLs, which libavformat
  // would open for them; none is opened: every open through this context
  // is refused, and the contexts that a demuxer makes for itself inherit
  // a whitelist that names no protocol.
  format_->opaque = this;
  format_->io_open = RefuseNestedOpen;
  format_->protocol_whitelist = av_strdup(kNoProtocol);
  if (format_->protocol_whitelist == nullptr) throw std::bad_alloc();
  // A stop ends the reads with AVERROR_EXIT (descriptor_avio.h), and
  // libavformat's own loops, such as the probe's, through this.
  format_->interrupt_callback = {[](void*) { return platform::StopRequested() != 0 ? 1 : 0; },
                                 nullptr};
  // The name only guides the guess of the format (by its extension).
  int result = avformat_open_input(&format_, input_name_.c_str(), nullptr, nullptr);
  if (result < 0) fail(FfmpegErrorText(result));  // the context is freed already
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) fail(FfmpegErrorText(result));
  CheckNestedOpens();

  const int streams = static_cast<int>(format_->nb_streams);
  if (stream_index) {
    if (*stream_index < 0 || *stream_index >= streams) {
      fail("there is no stream " + std::to_string(*stream_index) + ": the file has " +
           std::to_string(streams) + " (numbered from 0)");
    }
    const AVStream& chosen = *format_->streams[*stream_index];
    const AVMediaType type = chosen.codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO) {
      const char* name = av_get_media_type_string(type);
      fail("stream " + std::to_string(*stream_index) + " is " + (name ? name : "of unknown type") +
           ", not video");
    }
    if (IsAttachedPicture(chosen)) {
      fail("stream " + std::to_string(*stream_index) +
           " is an attached picture (cover art), not video");
    }
    result = *stream_index;
  } else {
    result = BestVideoStream();
  }
  stream_ = format_->streams[result];
  for (int s = 0; s < streams; ++s) {
    if (s != stream_->index) format_->streams[s]->discard = AVDISCARD_ALL;
  }

  const AVCodecParameters& parameters = *stream_->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
  if (decoder == nullptr) {
    fail("stream " + std::to_string(stream_->index) + ": no decoder for codec " +
         avcodec_get_name(parameters.codec_id));
  }
  codec_ = avcodec_alloc_context3(decoder);
  if (codec_ == nullptr) throw std::bad_alloc();
  result = avcodec_parameters_to_context(codec_, &parameters);
  if (result < 0) fail(FfmpegErrorText(result));
  codec_->pkt_timebase = stream_->time_base;
  codec_->thread_count = DecoderThreads(*decoder, parameters.width, parameters.height);
  if (frames != nullptr) frames->Attach(codec_);
  result = avcodec_open2(codec_, decoder, nullptr);
  if (result < 0) {
    fail("stream " + std::to_string(stream_->index) + ": cannot open the " + decoder->name +
         " decoder: " + FfmpegErrorText(result));
  }

  // Containers that carry a broadcast's clock may jump at a splice: a step
  // of more than 10 s there is such a jump, as the ffmpeg program takes it.
  const AVRational base = stream_->time_base;
  const AVRational rate = StreamFrameRate(*stream_);
  const std::int64_t frame_duration = rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), base) : 0;
  const std::int64_t jump_limit =
      (format_->iformat->flags & AVFMT_TS_DISCONT) ? av_rescale_q(10, {1, 1}, base) : 0;
  times_.emplace(Ratio{base.num, base.den}, frame_duration, jump_limit);
}

FfmpegDecoder::~FfmpegDecoder() { Free(); }

void FfmpegDecoder::Free() {
  // The decoder's threads stop here, before the input goes.
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  avformat_free_context(format_);  // when open_input was never reached
  av_packet_free(&packet_);
  av_frame_free(&frame_);
}

AVFrame* FfmpegDecoder::NextFrame() {
  av_frame_unref(frame_);
  while (!ended_) {
    const int result = avcodec_receive_frame(codec_, frame_);
    if (result == 0) {
      if (!started_) Start(*frame_);
      if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT)) {
        Report("decoded with errors, which the decoder concealed");
        ++frames_damaged_;
      }
      times_->Add(frame_->best_effort_timestamp, frame_->pkt_duration);
      CheckLoggedErrors(false);
      ++frames_decoded_;
      return frame_;
    }
    if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && draining_)) {
      ended_ = true;
    } else if (result == AVERROR(EAGAIN)) {
      SendNextPacket();
    } else if (started_) {
      Report("cannot decode: " + FfmpegErrorText(result));
      ++frames_lost_;
      times_->Break();
    }
  }
  CheckLoggedErrors(true);
  if (reports_ > kMaxReports) {
    log_.Write(input_name_ + ": " + std::to_string(reports_ - kMaxReports) +
               " more decoding errors not shown");
  }
  reports_ = std::min(reports_, kMaxReports);  // told once
  reports_checked_ = reports_;
  damaged_frames_.EndAt(frames_decoded_);
  return nullptr;
}

void FfmpegDecoder::Start(const AVFrame& first) {
  started_ = true;
  // The packets sent so far, less those whose frames are still on their
  // way through the decoder: the last few, which come after the first
  // frame in presentation order. A packet or frame without a timestamp
  // is taken to be on its way.
  const std::int64_t first_time = first.best_effort_timestamp;
  leading_packets_skipped_ = leading_packets_;
  const std::int64_t recent = std::min<std::int64_t>(leading_packets_, kLeadingTimes);
  for (std::int64_t i = 0; i < recent; ++i) {
    const std::int64_t time = leading_times_[static_cast<std::size_t>(i)];
    if (time == AV_NOPTS_VALUE || first_time == AV_NOPTS_VALUE || time >= first_time) {
      --leading_packets_skipped_;
    }
  }
  // What FFmpeg said of those packets is not damage either.
  errors_logged_ = log_.errors_logged();
}

void FfmpegDecoder::CheckLoggedErrors(bool ended) {
  const std::int64_t logged = log_.errors_logged();
  const bool reported = reports_ != reports_checked_;
  if (reported) {
    // What FFmpeg logged was its word on the frame just reported.
    unexplained_since_.reset();
  } else if (unexplained_since_ && (ended || --unexplained_wait_ <= 0)) {
    ReportLoggedError(*unexplained_since_);
  }
  if (logged > errors_logged_ && !reported && !unexplained_since_) {
    unexplained_since_ = frames_decoded_;
    // A decoder that threads over frames decodes a few ahead of the one
    // delivered, and any decoder reorders them: what it logs now may be
    // about one of those.
    const bool frame_threads = (codec_->active_thread_type & FF_THREAD_FRAME) != 0;
    unexplained_wait_ =
        (frame_threads ? std::max(codec_->thread_count, 1) : 1) + codec_->has_b_frames;
    if (ended) ReportLoggedError(frames_decoded_);
  }
  errors_logged_ = logged;
  reports_checked_ = reports_;
}

void FfmpegDecoder::ReportLoggedError(std::int64_t frame) {
  ReportAt(frame, "FFmpeg reported an error in the input (its message is above)");
  ++input_errors_;
  unexplained_since_.reset();
}

void FfmpegDecoder::SendNextPacket() {
  for (;;) {
    int result = av_read_frame(format_, packet_);
    CheckNestedOpens();
    if (result < 0 && (platform::StopRequested() != 0 || input_->cancelled())) {
      throw platform::Stopped();
    }
    if (result < 0) {
      if (result != AVERROR_EOF) {
        // What the container still held cannot be reached: that is damage
        // as much as a packet that does not decode.
        Report("cannot read further: " + FfmpegErrorText(result));
        ++frames_lost_;
      }
      draining_ = true;
      avcodec_send_packet(codec_, nullptr);
      return;
    }
    if (packet_->stream_index != stream_->index) {
      av_packet_unref(packet_);
      continue;
    }
    if (!started_) {
      leading_times_[static_cast<std::size_t>(leading_packets_ % kLeadingTimes)] =
          packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      ++leading_packets_;
    }
    result = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    if (result < 0 && started_) {
      Report("cannot decode a packet: " + FfmpegErrorText(result));
      ++frames_lost_;
      times_->Break();
    }
    return;
  }
}

void FfmpegDecoder::Report(std::string_view what) { ReportAt(frames_decoded_, what); }

void FfmpegDecoder::ReportAt(std::int64_t frame, std::string_view what) {
  damaged_frames_.Add(frame);
  if (++reports_ > kMaxReports) return;
  log_.Write(input_name_ + ": frame " + std::to_string(frame) + ": " + std::string(what));
}

}  // namespace vorlith::media
