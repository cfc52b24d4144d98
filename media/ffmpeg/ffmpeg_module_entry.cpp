// framehost's FFmpeg module: the one function it exports, and the table of
// functions that gives (ffmpeg_module_interface.h), over the FFmpeg reader.
// Nothing thrown here leaves the module: a fault is told through the host's
// fail call, and the function returns its failure.
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decode_ahead.h"
#include "ffmpeg_module_interface.h"
#include "ffmpeg_reader.h"
#include "log_relay.h"
#include "media_error.h"
#include "stop_request.h"

// The reader, and its frames decoded on a thread of their own while the
// host works on those it has (decode_ahead.h). Ended in the reverse order:
// the thread first, so that nothing decodes once the stream is closed.
struct FhmStream {
  // The relay hands each line to the host's log call with its length, so lines need no terminating
  // NUL; the host table must outlive the stream.
  FhmStream(const FhmHost* host, std::string input_name)
      : host(host),
        input_name(std::move(input_name)),
        log([host](std::string_view line) { host->log(host->context, line.data(), line.size()); }) {
  }

  const FhmHost* host;
  std::string input_name;
  // Members are destroyed in reverse order: `ahead` stops its thread first, then `reader` closes
  // the decoder, and `log` goes last, after every line either could write.
  vorlith::media::LogRelay log;
  std::unique_ptr<vorlith::media::FfmpegReader> reader;
  std::unique_ptr<vorlith::media::DecodeAhead> ahead;
};

namespace vorlith::media {
namespace {

// The host's constants must equal the reader's enum values, because Format casts them straight
// across; renumbering either side stops the build here instead of mislabelling frames.
static_assert(FHM_FIELDS_UNSTATED == static_cast<int>(FieldOrder::kUnstated) &&
              FHM_PROGRESSIVE == static_cast<int>(FieldOrder::kProgressive) &&
              FHM_TOP_FIELD_FIRST == static_cast<int>(FieldOrder::kTopFieldFirst) &&
              FHM_BOTTOM_FIELD_FIRST == static_cast<int>(FieldOrder::kBottomFieldFirst) &&
              FHM_FIELDS_MIXED == static_cast<int>(FieldOrder::kMixed));
static_assert(FHM_SITING_UNSTATED == static_cast<int>(ChromaSiting::kUnstated) &&
              FHM_SITING_CENTRE == static_cast<int>(ChromaSiting::kCentre) &&
              FHM_SITING_LEFT == static_cast<int>(ChromaSiting::kLeft) &&
              FHM_SITING_TOP_LEFT == static_cast<int>(ChromaSiting::kTopLeft));
static_assert(FHM_RANGE_UNSTATED == static_cast<int>(ColourRange::kUnstated) &&
              FHM_RANGE_LIMITED == static_cast<int>(ColourRange::kLimited) &&
              FHM_RANGE_FULL == static_cast<int>(ColourRange::kFull));

void Fail(const FhmHost& host, std::string_view message) {
  host.fail(host.context, message.data(), message.size());
}

// Tells the host what the exception in flight says, as one line that
// names the input.
void FailWithCurrentException(const FhmHost& host, const std::string& input_name) {
  try {
    // Rethrows the exception in flight so its type can be sorted, which means this may only be
    // called from inside a catch block.
    throw;
  } catch (const MediaError& error) {
    // A MediaError's text already begins with the input's name, so it is passed on unchanged.
    Fail(host, error.what());
  } catch (const std::bad_alloc&) {
    Fail(host, input_name + ": out of memory");
  } catch (const std::exception& error) {
    Fail(host, input_name + ": " + error.what());
  } catch (...) {
    Fail(host, input_name + ": an error of unknown kind");
  }
}

FhmStream* Open(const FhmHost* host, int fd, const char* peeked, size_t peeked_size,
                const char* input_name, const FhmOptions* options) {
  // The stops that framehost's signal handlers record end the module's
  // waits too.
  platform::FollowStopRequests(host->stop_requested, host->stop_wake);
  try {
    FfmpegReaderOptions reader;
    if (options->has_stream_index) reader.stream_index = options->stream_index;
    reader.convert_to_yv12 = options->convert_to_yv12 != 0;
    reader.verbose = options->verbose != 0;
    // The stream is made before the reader so that the reader's log callback can hold a reference
    // to `stream->log`, which outlives the reader by member order.
    auto stream = std::make_unique<FhmStream>(host, input_name);
    reader.log = [&log = stream->log](std::string_view line) { log.Write(line); };
    stream->reader = std::make_unique<FfmpegReader>(fd, std::string_view(peeked, peeked_size),
                                                    input_name, std::move(reader), &host->frames);
    stream->ahead = std::make_unique<DecodeAhead>(*stream->reader, stream->log);
    // Ownership passes to the host, which gives it back through Close; on a throw, the unique_ptr
    // frees whatever was built so far.
    return stream.release();
  } catch (...) {
    FailWithCurrentException(*host, input_name);
    // The fault has already gone through the host's fail call, so a null stream is the only
    // failure value.
    return nullptr;
  }
}

void Close(FhmStream* stream) { delete stream; }

// An unknown ratio goes across as 0 in both parts; a rate of 30000/1001 goes as [30000, 1001], and
// an unknown one as [0, 0].
std::int32_t NumeratorOf(const std::optional<Ratio>& ratio) { return ratio ? ratio->numerator : 0; }
std::int32_t DenominatorOf(const std::optional<Ratio>& ratio) {
  return ratio ? ratio->denominator : 0;
}

void Format(const FhmStream* stream, FhmFormat* format) {
  const StreamFormat& read = stream->reader->format();
  format->width = read.width;
  format->height = read.height;
  format->frame_rate[0] = NumeratorOf(read.frame_rate);
  format->frame_rate[1] = DenominatorOf(read.frame_rate);
  format->sample_aspect[0] = NumeratorOf(read.sample_aspect);
  format->sample_aspect[1] = DenominatorOf(read.sample_aspect);
  format->field_order = static_cast<std::int32_t>(read.field_order);
  format->chroma_siting = static_cast<std::int32_t>(read.chroma_siting);
  format->colour_range = static_cast<std::int32_t>(read.colour_range);
  format->frame_count = stream->reader->frame_count();
  format->estimated_frame_count = stream->reader->estimated_frame_count();
  // Stream index 0 is reported when the format has none.
  format->stream_index = read.stream_index.value_or(0);
}

std::int64_t FramesRead(const FhmStream* stream) { return stream->reader->frames_read(); }

// Returns 1 with a frame, 0 at the end of the stream, and -1 once a fault has been told; on 0 or
// -1, `flags` is left untouched.
std::int32_t ReadFrame(FhmStream* stream, FhmFrame* frame, FhmFrameFlags* flags) {
  FrameInfo info;
  try {
    if (!stream->ahead->ReadDecodedFrame(frame, &info)) return 0;
  } catch (...) {
    FailWithCurrentException(*stream->host, stream->input_name);
    return -1;
  }
  flags->stated = info.flags.stated;
  flags->interlaced = info.flags.interlaced;
  flags->top_field_first = info.flags.top_field_first;
  flags->repeat_stated = info.flags.repeat_stated;
  flags->repeat_field = info.flags.repeat_field;
  return 1;
}

void Damage(const FhmStream* stream, FhmDamage* damage) {
  // damage() returns a copy, taken once, so the three counts come from the same moment.
  const FrameStream::Damage read = stream->ahead->damage();
  damage->frames_lost = read.frames_lost;
  damage->frames_damaged = read.frames_damaged;
  damage->file_errors = read.file_errors;
}

size_t DamagedFrames(const FhmStream* stream, FhmFrameRange* ranges, size_t capacity) {
  // The ranges are copied by value from the decode-ahead side before any are written out.
  const std::vector<FrameRange> read = stream->ahead->damage().frames;
  for (size_t i = 0; i < read.size() && i < capacity; ++i) {
    ranges[i] = {read[i].first, read[i].last};
  }
  // Returns the full count even when fewer fit: with 5 ranges and a capacity of 2, two are written
  // and 5 is returned, so the caller can call again with more room. A capacity of 0 writes
  // nothing.
  return read.size();
}

void TimingOf(const FhmStream* stream, FhmTiming* timing) {
  const Timing read = stream->ahead->timing();
  timing->varied = read.varied;
  timing->frames = read.frames;
  timing->seconds = read.seconds;
}

// The initializer is positional, so this order must match the order of FhmInterface's fields.
constexpr FhmInterface kInterface = {
    FHM_INTERFACE_VERSION, Open, Close, Format, FramesRead, ReadFrame, Damage, TimingOf,
    DamagedFrames};

}  // namespace
}  // namespace vorlith::media

// Default visibility keeps this symbol exported for the host to look up by name. The table it
// points to has static storage, so the pointer stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const FhmInterface* framehost_ffmpeg_interface() {
  return &vorlith::media::kInterface;
}
