/*
 * Loads the FFmpeg module library, checks that it exports the entry point and an interface table
 * of FHM_INTERFACE_VERSION, and keeps that table. Each Open wraps one module stream in a
 * FrameStream that converts between the plain C structs and the media types. The module calls back
 * through FhmHost: log lines go to the options' sink, and a failure message is stored and then
 * thrown by the C++ side once the call returns its failure. Decoded frames arrive as handles that
 * HostFrameSupply adopts, and the supply collects after every read and after the stream is closed.
 */
#include "ffmpeg_module.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "dynamic_library.h"
#include "host_frame_supply.h"
#include "media_error.h"
#include "stop_request.h"
#include "stop_wake.h"

namespace vorlith::media {
namespace {

// The module reports 0 and 0 where a ratio is unknown, so any part of 0 or less gives none:
// {30000, 1001} gives 30000/1001 unreduced, and {0, 0} gives nothing.
std::optional<Ratio> RatioOf(const std::int32_t parts[2]) {
  if (parts[0] <= 0 || parts[1] <= 0) return std::nullopt;
  return Ratio{parts[0], parts[1]};
}

// A stream in the module, read through its table of functions.
class ModuleFrameStream final : public FrameStream {
 public:
  // host_ passes `this` as the context of Log and Fail, and it is a member, so it outlives the
  // module stream as open requires.
  ModuleFrameStream(const FhmInterface& module, int fd, std::string_view peeked,
                    const std::string& input_name, const FfmpegReaderOptions& options)
      : module_(module), log_(options.log), host_{this,
                                                  Log,
                                                  Fail,
                                                  platform::StopRequested,
                                                  platform::StopWakeHandle(),
                                                  supply_.calls()} {
    // An empty stream_index becomes has_stream_index 0 with index 0, which asks the module for the
    // best video stream.
    FhmOptions chosen{};
    chosen.has_stream_index = options.stream_index.has_value();
    chosen.stream_index = options.stream_index.value_or(0);
    chosen.convert_to_yv12 = options.convert_to_yv12;
    chosen.verbose = options.verbose;
    // The peeked bytes were already taken from fd, so they go along with it; a null stream means
    // Fail has already filled failure_.
    stream_ = module_.open(&host_, fd, peeked.data(), peeked.size(), input_name.c_str(), &chosen);
    if (stream_ == nullptr) ThrowFailure();
    FhmFormat read{};
    // The format is read once and cached, because format() returns a reference.
    module_.format(stream_, &read);
    format_.width = read.width;
    format_.height = read.height;
    format_.frame_rate = RatioOf(read.frame_rate);
    format_.sample_aspect = RatioOf(read.sample_aspect);
    format_.field_order = static_cast<FieldOrder>(read.field_order);
    format_.chroma_siting = static_cast<ChromaSiting>(read.chroma_siting);
    format_.colour_range = static_cast<ColourRange>(read.colour_range);
    format_.stream_index = read.stream_index;
    frame_count_ = read.frame_count;
    estimated_frame_count_ = read.estimated_frame_count;
  }

  // The stream is closed before Collect, so frames the module lets go of while closing are
  // collected too.
  ~ModuleFrameStream() override {
    module_.close(stream_);
    supply_.Collect();
  }

  const StreamFormat& format() const override { return format_; }
  std::int64_t frame_count() const override { return frame_count_; }
  std::int64_t estimated_frame_count() const override { return estimated_frame_count_; }
  // This is asked of the module on each call rather than counted here.
  std::int64_t frames_read() const override { return module_.frames_read(stream_); }

  PVideoFrame ReadHostFrame(host::FramePool& /*frames: the supply's are used*/,
                            FrameInfo* info) override {
    FhmFrame read{};
    FhmFrameFlags flags{};
    // 1 gives a frame whose reference is now ours, 0 gives the end, and -1 follows Fail.
    const std::int32_t result = module_.read_frame(stream_, &read, &flags);
    if (result < 0) ThrowFailure();
    PVideoFrame frame = result > 0 ? supply_.Adopt(read.handle) : nullptr;
    // What the decoder let go of goes back to the pool now, so that a frame
    // it no longer holds is the caller's alone.
    supply_.Collect();
    // Flags are filled only when a frame came; parameters are cleared because only y4m frames
    // carry them.
    if (frame && info != nullptr) {
      info->parameters.clear();
      info->flags = {flags.stated != 0, flags.interlaced != 0, flags.top_field_first != 0,
                     flags.repeat_stated != 0, flags.repeat_field != 0};
    }
    return frame;
  }

  Damage damage() const override {
    FhmDamage damage{};
    module_.damage(stream_, &damage);
    // The first call, with no buffer and capacity 0, only counts the ranges; the second fills
    // them. With 3 ranges, the vector holds 3.
    std::vector<FhmFrameRange> ranges(module_.damaged_frames(stream_, nullptr, 0));
    module_.damaged_frames(stream_, ranges.data(), ranges.size());
    Damage told{damage.frames_lost, damage.frames_damaged, damage.file_errors, {}};
    for (const FhmFrameRange& range : ranges) told.frames.push_back({range.first, range.last});
    return told;
  }

  Timing timing() const override {
    FhmTiming read{};
    module_.timing(stream_, &read);
    Timing timing;
    timing.varied = read.varied != 0;
    timing.frames = read.frames;
    timing.seconds = read.seconds;
    return timing;
  }

 private:
  // The module may call this from any thread, one at a time; it only reads log_, and an empty sink
  // drops the line.
  static void Log(void* context, const char* line, size_t size) {
    const auto& self = *static_cast<ModuleFrameStream*>(context);
    if (self.log_) self.log_(std::string_view(line, size));
  }
  // The failing call returns its failure after this, and ThrowFailure turns the stored text into a
  // MediaError.
  static void Fail(void* context, const char* message, size_t size) {
    static_cast<ModuleFrameStream*>(context)->failure_.assign(message, size);
  }
  [[noreturn]] void ThrowFailure() const {
    // What a stop cut short is no fault of the file.
    if (platform::StopRequested() != 0) throw platform::Stopped();
    throw MediaError(failure_);
  }

  const FhmInterface& module_;
  MediaLogSink log_;
  std::string failure_;
  // Before the host's calls, which hand out its frames, and the stream.
  HostFrameSupply supply_;
  FhmHost host_;
  FhmStream* stream_ = nullptr;
  StreamFormat format_;
  std::int64_t frame_count_ = 0;
  std::int64_t estimated_frame_count_ = 0;
};

}  // namespace

// Once loaded, the library is never closed; it is closed only on the two failures below.
FfmpegModule::FfmpegModule(const std::string& path) {
  std::string reason;
  void* library = platform::OpenLibrary(path, &reason);
  // The system's reason names the file on some systems, not on others.
  if (library == nullptr) {
    // A reason that does not name the file gets the path in front, as in "path: reason".
    throw std::runtime_error(reason.find(path) != std::string::npos ? reason
                                                                    : path + ": " + reason);
  }
  const auto entry = reinterpret_cast<FhmEntry>(platform::FindSymbol(library, FHM_ENTRY_NAME));
  if (entry == nullptr) {
    platform::CloseLibrary(library);
    throw std::runtime_error(path + " is not framehost's FFmpeg module: it has no " +
                             FHM_ENTRY_NAME + " entry point");
  }
  interface_ = entry();
  if (interface_ == nullptr || interface_->version != FHM_INTERFACE_VERSION) {
    // A null table is reported as interface "no".
    const std::string version = interface_ == nullptr ? "no" : std::to_string(interface_->version);
    platform::CloseLibrary(library);
    throw std::runtime_error(path + " is framehost's FFmpeg module for interface " + version +
                             ", and this framehost needs interface " +
                             std::to_string(FHM_INTERFACE_VERSION) +
                             ": install the module built with it");
  }
}

// Every stream reads through the same table, which stays loaded for the process.
std::unique_ptr<FrameStream> FfmpegModule::Open(int fd, std::string_view peeked,
                                                const std::string& input_name,
                                                const FfmpegReaderOptions& options) const {
  return std::make_unique<ModuleFrameStream>(*interface_, fd, peeked, input_name, options);
}

}  // namespace vorlith::media
