#include "ffmpeg_reader.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <array>
#include <cmath>
#include <deque>
#include <exception>
#include <stdexcept>
#include <utility>

#include "decoder_frames.h"
#include "descriptor_avio.h"
#include "ffmpeg_decoder.h"
#include "ffmpeg_log.h"
#include "frame_rows.h"
#include "yv12_conversion.h"

namespace vorlith::media {
namespace {

bool IsYv12(AVPixelFormat format) {
  return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

std::string FormatName(int format) {
  const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
  return name ? name : "unknown";
}

// Why frames of `format` are not taken as they are.
std::string NotYv12(AVPixelFormat format) {
  return "pixel format " + FormatName(format) +
         " is not 8-bit 4:2:0 (yuv420p); add --to-yv12 to convert it with libswscale";
}

// The ratio reduced, none where it is unknown (a part 0 or negative).
std::optional<Ratio> KnownRatio(AVRational ratio) {
  if (ratio.num <= 0 || ratio.den <= 0) return std::nullopt;
  av_reduce(&ratio.num, &ratio.den, ratio.num, ratio.den, INT32_MAX);
  return Ratio{ratio.num, ratio.den};
}

FieldOrder FieldOrderOf(const AVFrame& frame) {
  if (!frame.interlaced_frame) return FieldOrder::kProgressive;
  return frame.top_field_first ? FieldOrder::kTopFieldFirst : FieldOrder::kBottomFieldFirst;
}

// yuvj420p is JPEG's 4:2:0, chroma centred, as the ffmpeg program writes
// it to y4m whatever siting its frames state.
ChromaSiting SitingOf(AVPixelFormat format, AVChromaLocation location) {
  if (format == AV_PIX_FMT_YUVJ420P) return ChromaSiting::kCentre;
  switch (location) {
    case AVCHROMA_LOC_LEFT:
      return ChromaSiting::kLeft;
    case AVCHROMA_LOC_CENTER:
      return ChromaSiting::kCentre;
    case AVCHROMA_LOC_TOPLEFT:
      return ChromaSiting::kTopLeft;
    default:
      return ChromaSiting::kUnstated;
  }
}

// Codecs whose frames say how their fields were coded, and those of them
// that can mark a field to be shown twice.
bool CodesFields(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_VC1:
    case AV_CODEC_ID_WMV3:
    case AV_CODEC_ID_DVVIDEO:
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_PRORES:
    case AV_CODEC_ID_DNXHD:
      return true;
    default:
      return false;
  }
}

bool RepeatsFields(AVCodecID codec) {
  return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_VC1 ||
         codec == AV_CODEC_ID_WMV3;
}

FrameFlags FlagsOf(const AVFrame& frame, AVCodecID codec) {
  FrameFlags flags;
  if (!CodesFields(codec)) return flags;
  flags.stated = true;
  flags.interlaced = frame.interlaced_frame != 0;
  flags.top_field_first = frame.top_field_first != 0;
  flags.repeat_stated = RepeatsFields(codec);
  // One extra field; 2 and 4 are a progressive frame shown twice or three
  // times (MPEG-2's progressive sequences, H.264's frame doubling).
  flags.repeat_field = flags.repeat_stated && frame.repeat_pict == 1;
  return flags;
}

ColourRange RangeOf(AVColorRange range) {
  if (range == AVCOL_RANGE_MPEG) return ColourRange::kLimited;
  if (range == AVCOL_RANGE_JPEG) return ColourRange::kFull;
  return ColourRange::kUnstated;
}

// A decoded frame kept until it is delivered.
using FramePtr = std::unique_ptr<AVFrame, DecodedFrame::AvFrameFree>;

// Frames decoded beyond the one to deliver, at most, while the decoder
// still holds that one as a reference: enough for the decoders of DVDs and
// broadcasts to let go of most frames, few enough that a stream whose
// decoder keeps its references long costs only a copy of each.
constexpr std::size_t kMaxDecodedAhead = 6;

}  // namespace

struct FfmpegReader::State {
  State(std::unique_ptr<DescriptorInput> input, std::string name,
        const FfmpegReaderOptions& options, const FhmFrameCalls* host_frames)
      : route(options.log, options.verbose, true),
        frames(host_frames != nullptr ? std::make_unique<DecoderFrames>(*host_frames) : nullptr),
        decoder(std::move(input), std::move(name), options.stream_index, route, frames.get()),
        convert_to_yv12(options.convert_to_yv12) {
    Begin();
    route.Release();
    if (const std::int64_t skipped = decoder.leading_packets_skipped();
        skipped > 0 && options.verbose) {
      route.Write(decoder.input_name() + ": " + std::to_string(skipped) +
                  " leading packets skipped: the video begins in the middle of a group of "
                  "pictures, and frame 0 is the first frame that decodes");
    }
  }

  // Decodes the first frame, which tells the size, the pixel format and
  // the header's tags.
  void Begin() {
    const std::string& name = decoder.input_name();
    AVFrame* first = decoder.NextFrame();
    if (first == nullptr) decoder.Fail("the video stream has no frame that decodes");
    width = first->width;
    height = first->height;
    decoded_format = static_cast<AVPixelFormat>(first->format);
    if (!IsYv12(decoded_format)) {
      if (!convert_to_yv12) throw MediaError(name, NotYv12(decoded_format));
      ConversionFor(decoded_format);
    }

    const AVStream& stream = decoder.stream();
    stream_format.width = width;
    stream_format.height = height;
    stream_format.frame_rate = KnownRatio(StreamFrameRate(stream));
    // The stream's aspect where the container gives one, else the frame's.
    stream_format.sample_aspect = KnownRatio(av_guess_sample_aspect_ratio(
        const_cast<AVFormatContext*>(&decoder.format()), const_cast<AVStream*>(&stream), first));
    stream_format.field_order = FieldOrderOf(*first);
    stream_format.chroma_siting =
        SitingOf(conversion ? AV_PIX_FMT_YUV420P : decoded_format, first->chroma_location);
    // libswscale writes yuv420p in the limited range, from any source.
    stream_format.colour_range = conversion ? ColourRange::kLimited : RangeOf(first->color_range);
    stream_format.stream_index = stream.index;
    frame_count = stream.nb_frames > 0 ? stream.nb_frames : 0;
    if (frame_count == 0) estimated_frame_count = FramesInDuration();
    Keep(first);
  }

  // The frames that the container's duration (else the stream's) holds at
  // the stream's rate; 0 where either is unknown.
  std::int64_t FramesInDuration() const {
    const AVFormatContext& format = decoder.format();
    const AVStream& stream = decoder.stream();
    double seconds = 0;
    if (format.duration > 0) {
      seconds = static_cast<double>(format.duration) / AV_TIME_BASE;
    } else if (stream.duration > 0) {
      seconds = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    }
    if (!stream_format.frame_rate || !(seconds > 0)) return 0;
    const double frames =
        seconds * stream_format.frame_rate->numerator / stream_format.frame_rate->denominator;
    return frames < 1e15 ? std::llround(frames) : 0;
  }

  // The conversion of frames in `from`, made for the first of them.
  Yv12Conversion& ConversionFor(AVPixelFormat from) {
    if (!conversion || conversion_format != from) {
      conversion.reset();
      try {
        conversion.emplace(width, height, from);
      } catch (const std::invalid_argument& error) {
        throw MediaError(decoder.input_name(), error.what());
      }
      conversion_format = from;
    }
    return *conversion;
  }

  // The next frame to deliver, or null at the end. With `let_go`, while
  // the decoder still holds the host frame that the next frame shows,
  // decodes further frames first, as far as kMaxDecodedAhead.
  FramePtr Next(bool let_go) {
    if (ahead.empty()) DecodeAhead();
    while (let_go && !ahead.empty() && ahead.size() <= kMaxDecodedAhead &&
           frames->HostFrameOf(*ahead.front()) && DecoderFrames::StillHeld(*ahead.front()) &&
           DecodeAhead()) {
    }
    if (ahead.empty()) {
      if (failure) std::rethrow_exception(failure);
      return nullptr;
    }
    FramePtr next = std::move(ahead.front());
    ahead.pop_front();
    return next;
  }

  // Decodes one more frame after those kept; false where none came: at the
  // end, or on a fault, which is kept until the frames before it are
  // delivered.
  bool DecodeAhead() {
    if (ended || failure) return false;
    try {
      AVFrame* frame = decoder.NextFrame();
      if (frame == nullptr) {
        ended = true;
        return false;
      }
      Check(*frame);
      Keep(frame);
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }

  // Takes the references of the decoder's frame into the frames ahead.
  void Keep(AVFrame* frame) {
    FramePtr kept(av_frame_alloc());
    if (!kept) throw std::bad_alloc();
    av_frame_move_ref(kept.get(), frame);
    ahead.push_back(std::move(kept));
  }

  // A stream of frames of one size is what the host and every output take:
  // a frame of another size (files joined end to end) ends the stream
  // with an error. A pixel format that changes is taken where its frames
  // can still be delivered as 4:2:0.
  void Check(const AVFrame& frame) {
    const std::string& name = decoder.input_name();
    const std::string where = "frame " + std::to_string(decoder.frames_decoded() - 1) + ": ";
    if (frame.width != width || frame.height != height) {
      throw MediaError(name, where + "the frame size changes from " + std::to_string(width) + "x" +
                                 std::to_string(height) + " to " + std::to_string(frame.width) +
                                 "x" + std::to_string(frame.height) +
                                 "; framehost reads frames of one size (split the file where "
                                 "the size changes)");
    }
    const auto next = static_cast<AVPixelFormat>(frame.format);
    if (next != decoded_format && !IsYv12(next) && !convert_to_yv12) {
      throw MediaError(name, where + "the pixel format changes from " + FormatName(decoded_format) +
                                 ", and " + NotYv12(next));
    }
    decoded_format = next;
  }

  FrameFlags FlagsOf(const AVFrame& frame) const {
    return media::FlagsOf(frame, decoder.codec().codec_id);
  }

  // Copies or converts `frame` into planes checked and ranged in `rows`.
  void Deliver(const AVFrame& frame, const host::PlaneBuffer planes[host::kPlaneCount]) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (!IsYv12(format)) {
      ConversionFor(format).Convert(frame, planes);
      return;
    }
    for (int p = 0; p < host::kPlaneCount; ++p) {
      const std::size_t row_bytes = static_cast<std::size_t>(stream_format.PlaneWidth(p));
      for (std::int32_t r = 0; r < stream_format.PlaneHeight(p); ++r) {
        rows.CopyFrom(frame.data[p] + std::ptrdiff_t{r} * frame.linesize[p], row_bytes);
      }
    }
  }

  // The planes of a host frame of the stream's size.
  std::array<host::PlaneBuffer, host::kPlaneCount> PlanesOf(const FhmFrame& frame) const {
    std::array<host::PlaneBuffer, host::kPlaneCount> planes;
    for (int p = 0; p < host::kPlaneCount; ++p) {
      planes[p] = {frame.data[p], frame.pitch[p], stream_format.PlaneWidth(p),
                   stream_format.PlaneHeight(p)};
    }
    return planes;
  }

  // Declared first, so that it ends last, after the decoder's threads.
  FfmpegLogRoute route;
  // Before the decoder, which gives its frames back as it ends; none
  // without the host's frames.
  std::unique_ptr<DecoderFrames> frames;
  FfmpegDecoder decoder;
  // Whether frames of other pixel formats than 4:2:0 are converted, with
  // `conversion` for those of `conversion_format`.
  bool convert_to_yv12;
  std::optional<Yv12Conversion> conversion;
  AVPixelFormat conversion_format = AV_PIX_FMT_NONE;
  StreamFormat stream_format;
  std::int64_t frame_count = 0;
  std::int64_t estimated_frame_count = 0;
  // The caller's planes as ranges in file order, which the copy fills.
  FrameRows rows;
  // Frames decoded and not yet delivered, the first decoded at open; the
  // fault that ended the decoding ahead of them; whether the stream ended;
  // the frames delivered.
  std::deque<FramePtr> ahead;
  std::exception_ptr failure;
  bool ended = false;
  std::int64_t delivered = 0;
  int width = 0;
  int height = 0;
  // The pixel format of the last frame decoded.
  AVPixelFormat decoded_format = AV_PIX_FMT_NONE;
};

FfmpegReader::FfmpegReader(int fd, std::string_view peeked, std::string input_name,
                           FfmpegReaderOptions options, const FhmFrameCalls* host_frames)
    : state_(std::make_unique<State>(std::make_unique<DescriptorInput>(fd, peeked, false),
                                     std::move(input_name), options, host_frames)) {}

FfmpegReader::~FfmpegReader() = default;

const StreamFormat& FfmpegReader::format() const { return state_->stream_format; }

std::int64_t FfmpegReader::frames_read() const { return state_->delivered; }

std::int64_t FfmpegReader::frame_count() const { return state_->frame_count; }

std::int64_t FfmpegReader::estimated_frame_count() const { return state_->estimated_frame_count; }

bool FfmpegReader::ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount], FrameInfo* info) {
  State& state = *state_;
  // Checked before any frame is taken, so that a caller's mistake loses none.
  state.rows.Clear();
  state.rows.AppendPlanes(state.stream_format, planes);
  const FramePtr frame = state.Next(false);
  if (!frame) return false;
  if (info != nullptr) {
    info->parameters.clear();
    info->flags = state.FlagsOf(*frame);
  }
  state.Deliver(*frame, planes);
  ++state.delivered;
  return true;
}

void DecodedFrame::AvFrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }

DecodedFrame::DecodedFrame(std::unique_ptr<AVFrame, AvFrameFree> decoded, const FhmFrame& host,
                           const FhmFrameCalls& calls, const FrameFlags& flags)
    : decoded_(std::move(decoded)), host_(host), calls_(&calls), flags_(flags) {}

DecodedFrame::DecodedFrame(DecodedFrame&& other) noexcept
    : decoded_(std::move(other.decoded_)),
      host_(std::exchange(other.host_, {})),
      calls_(other.calls_),
      flags_(other.flags_) {}

DecodedFrame& DecodedFrame::operator=(DecodedFrame&& other) noexcept {
  if (this != &other) {
    DecodedFrame gone(std::move(*this));
    decoded_ = std::move(other.decoded_);
    host_ = std::exchange(other.host_, {});
    calls_ = other.calls_;
    flags_ = other.flags_;
  }
  return *this;
}

DecodedFrame::~DecodedFrame() {
  // The decoder's frame holds the decoder's reference; a copy's is held here.
  if (!decoded_ && host_.handle != nullptr) calls_->release_frame(calls_->context, host_.handle);
}

bool FfmpegReader::ReadDecodedFrame(FhmFrame* frame, FrameInfo* info) {
  std::optional<DecodedFrame> decoded = DecodeFrame();
  if (!decoded) return false;
  if (info != nullptr) {
    info->parameters.clear();
    info->flags = decoded->flags();
  }
  HandOver(std::move(*decoded), frame);
  return true;
}

std::optional<DecodedFrame> FfmpegReader::DecodeFrame() {
  State& state = *state_;
  if (!state.frames) throw std::logic_error("DecodeFrame: the reader has no host frames");
  const FhmFrameCalls& calls = state.frames->calls();
  FramePtr next = state.Next(true);
  if (!next) return std::nullopt;
  const FrameFlags flags = state.FlagsOf(*next);
  // The frame the decoder decoded into, shared when it is handed over.
  if (const std::optional<FhmFrame> decoded = state.frames->HostFrameOf(*next)) {
    return DecodedFrame(std::move(next), *decoded, calls, flags);
  }
  FhmFrameRequest request{};
  request.width = state.stream_format.width;
  request.height = state.stream_format.height;
  FhmFrame copy{};
  if (calls.new_frame(calls.context, &request, &copy) == 0) throw std::bad_alloc();
  DecodedFrame copied(nullptr, copy, calls, flags);
  const std::array<host::PlaneBuffer, host::kPlaneCount> planes = state.PlanesOf(copy);
  state.rows.Clear();
  state.rows.AppendPlanes(state.stream_format, planes.data());
  state.Deliver(*next, planes.data());
  return copied;
}

void FfmpegReader::HandOver(DecodedFrame decoded, FhmFrame* frame) {
  *frame = decoded.host_;
  if (decoded.decoded_) {
    // A reference of the caller's; the reader's own goes with the decoder's
    // frame.
    const FhmFrameCalls& calls = *decoded.calls_;
    frame->handle = calls.share_frame(calls.context, decoded.host_.handle);
    if (frame->handle == nullptr) throw std::bad_alloc();
  } else {
    decoded.host_.handle = nullptr;
  }
  ++state_->delivered;
}

void FfmpegReader::CancelReads() { state_->decoder.CancelReads(); }

std::int64_t FfmpegReader::frames_lost() const { return state_->decoder.frames_lost(); }

std::int64_t FfmpegReader::frames_damaged() const { return state_->decoder.frames_damaged(); }

std::int64_t FfmpegReader::input_errors() const { return state_->decoder.input_errors(); }

FrameStream::Damage FfmpegReader::damage() const {
  const FfmpegDecoder& decoder = state_->decoder;
  return {decoder.frames_lost(), decoder.frames_damaged(), decoder.input_errors(),
          decoder.damaged_frames()};
}

const std::vector<FrameRange>& FfmpegReader::damaged_frames() const {
  return state_->decoder.damaged_frames();
}

Timing FfmpegReader::timing() const { return state_->decoder.timing(); }

}  // namespace vorlith::media
