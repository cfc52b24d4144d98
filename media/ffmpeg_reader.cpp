#include "ffmpeg_reader.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <utility>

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

}  // namespace

struct FfmpegReader::State {
  State(std::unique_ptr<DescriptorInput> input, std::string name,
        const FfmpegReaderOptions& options)
      : route(options.log, options.verbose, true),
        decoder(std::move(input), std::move(name), options.stream_index, route),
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
    ahead = decoder.NextFrame();
    if (ahead == nullptr) decoder.Fail("the video stream has no frame that decodes");
    width = ahead->width;
    height = ahead->height;
    format = static_cast<AVPixelFormat>(ahead->format);
    if (!IsYv12(format)) {
      if (!convert_to_yv12) throw MediaError(name, NotYv12(format));
      ConvertFrom(format);
    }

    const AVStream& stream = decoder.stream();
    stream_format.width = width;
    stream_format.height = height;
    stream_format.frame_rate = KnownRatio(StreamFrameRate(stream));
    // The stream's aspect where the container gives one, else the frame's.
    stream_format.sample_aspect = KnownRatio(
        av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(&decoder.format()),
                                     const_cast<AVStream*>(&stream), const_cast<AVFrame*>(ahead)));
    stream_format.field_order = FieldOrderOf(*ahead);
    stream_format.chroma_siting =
        SitingOf(conversion ? AV_PIX_FMT_YUV420P : format, ahead->chroma_location);
    // libswscale writes yuv420p in the limited range, from any source.
    stream_format.colour_range = conversion ? ColourRange::kLimited : RangeOf(ahead->color_range);
    frame_count = stream.nb_frames > 0 ? stream.nb_frames : 0;
  }

  void ConvertFrom(AVPixelFormat from) {
    conversion.reset();
    try {
      conversion.emplace(width, height, from);
    } catch (const std::invalid_argument& error) {
      throw MediaError(decoder.input_name(), error.what());
    }
  }

  // The next frame, or null at the end.
  const AVFrame* NextFrame() {
    const AVFrame* frame = std::exchange(ahead, nullptr);
    if (frame == nullptr) frame = decoder.NextFrame();
    if (frame != nullptr) TakeFormatOf(*frame);
    return frame;
  }

  // A stream of frames of one size is what the host and every output take:
  // a frame of another size (files joined end to end) ends the stream
  // with an error. A pixel format that changes is taken where its frames
  // can still be delivered as 4:2:0.
  void TakeFormatOf(const AVFrame& frame) {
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
    if (next == format) return;
    if (IsYv12(next)) {
      conversion.reset();
    } else if (convert_to_yv12) {
      ConvertFrom(next);
    } else {
      throw MediaError(name, where + "the pixel format changes from " + FormatName(format) +
                                 ", and " + NotYv12(next));
    }
    format = next;
  }

  void Copy(const AVFrame& frame) {
    for (int p = 0; p < host::kPlaneCount; ++p) {
      const std::size_t row_bytes = static_cast<std::size_t>(stream_format.PlaneWidth(p));
      for (std::int32_t r = 0; r < stream_format.PlaneHeight(p); ++r) {
        rows.CopyFrom(frame.data[p] + std::ptrdiff_t{r} * frame.linesize[p], row_bytes);
      }
    }
  }

  // Declared first, so that it ends last, after the decoder's threads.
  FfmpegLogRoute route;
  FfmpegDecoder decoder;
  // Whether frames of other pixel formats than 4:2:0 are converted, with
  // `conversion` while they come.
  bool convert_to_yv12;
  std::optional<Yv12Conversion> conversion;
  StreamFormat stream_format;
  std::int64_t frame_count = 0;
  // The caller's planes as ranges in file order, which the copy fills.
  FrameRows rows;
  // The first frame, decoded at open, until it is read.
  const AVFrame* ahead = nullptr;
  int width = 0;
  int height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
};

FfmpegReader::FfmpegReader(int fd, std::string_view peeked, std::string input_name,
                           FfmpegReaderOptions options)
    : state_(std::make_unique<State>(std::make_unique<DescriptorInput>(fd, peeked, false),
                                     std::move(input_name), options)) {}

FfmpegReader::~FfmpegReader() = default;

const StreamFormat& FfmpegReader::format() const { return state_->stream_format; }

std::int64_t FfmpegReader::frames_read() const {
  return state_->decoder.frames_decoded() - (state_->ahead != nullptr ? 1 : 0);
}

std::int64_t FfmpegReader::frame_count() const { return state_->frame_count; }

bool FfmpegReader::ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount], FrameInfo* info) {
  State& state = *state_;
  // Checked before any frame is taken, so that a caller's mistake loses none.
  state.rows.Clear();
  state.rows.AppendPlanes(state.stream_format, planes);
  const AVFrame* frame = state.NextFrame();
  if (frame == nullptr) return false;
  if (info != nullptr) {
    info->parameters.clear();
    info->flags = FlagsOf(*frame, state.decoder.codec().codec_id);
  }
  if (state.conversion) {
    state.conversion->Convert(*frame, planes);
  } else {
    state.Copy(*frame);
  }
  return true;
}

std::int64_t FfmpegReader::frames_lost() const { return state_->decoder.frames_lost(); }

std::int64_t FfmpegReader::frames_damaged() const { return state_->decoder.frames_damaged(); }

std::int64_t FfmpegReader::input_errors() const { return state_->decoder.input_errors(); }

Timing FfmpegReader::timing() const { return state_->decoder.timing(); }

}  // namespace vorlith::media
