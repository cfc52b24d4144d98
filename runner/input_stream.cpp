#include "input_stream.h"

#include <cctype>
#include <string_view>

#include "descriptor_io.h"
#include "ffmpeg_module.h"
#include "media_error.h"
#include "stop_request.h"
#include "system_error_text.h"
#include "y4m_reader.h"
#include "y4m_text.h"

namespace vorlith::runner {
namespace {

// Up to `count` bytes from the start of the input; fewer only at its end.
std::string Peek(int fd, const std::string& input_name, std::size_t count) {
  std::string peeked(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const platform::ReadResult read = platform::ReadBytes(fd, peeked.data() + got, count - got);
    if (read.stopped) throw platform::Stopped();
    if (read.error.number != 0) {
      throw media::MediaError(input_name, "read failed: " + platform::SystemErrorText(read.error));
    }
    if (read.bytes == 0) break;
    got += read.bytes;
  }
  peeked.resize(got);
  return peeked;
}

bool NamedAsY4m(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "y4m";
}

// The FFmpeg module at `path`; a module that cannot be loaded leaves the
// input unread, with one line that says why and what to do.
media::FfmpegModule LoadFfmpegModule(const std::string& path, const std::string& input_name) {
  try {
    return media::FfmpegModule(path);
  } catch (const std::runtime_error& error) {
    const std::string piped = input_name == "stdin" ? "-" : input_name;
    throw media::MediaError(
        input_name, std::string(media::kNotY4mStream) +
                        ", and framehost reads other video files only with its FFmpeg module, "
                        "which cannot be loaded (" +
                        error.what() +
                        "): build framehost where FFmpeg's libraries are installed and install "
                        "the module beside the plugin, or give framehost y4m (ffmpeg -i " +
                        piped + " -f yuv4mpegpipe - | framehost -)");
  }
}

}  // namespace

std::unique_ptr<media::FrameStream> OpenFrameStream(int fd, const std::string& input_name,
                                                    const InputOptions& options) {
  // Before the first byte is read: on Windows standard input starts in text
  // mode, which would alter the bytes looked at.
  platform::UseBinaryMode(fd);
  const std::string signature = std::string(media::kY4mSignature) + " ";
  const std::string peeked = Peek(fd, input_name, signature.size());
  if (peeked.empty()) throw media::MediaError(input_name, "empty input, no video in it");
  // A stream that begins like one, or a file named as one, is meant as
  // YUV4MPEG2: its faults are best told by the reader that knows the format.
  if (peeked.compare(0, media::kY4mSignature.size(), media::kY4mSignature) == 0 ||
      NamedAsY4m(input_name)) {
    if (options.stream_index.value_or(0) != 0) {
      throw media::MediaError(input_name, "--stream " + std::to_string(*options.stream_index) +
                                              ": a YUV4MPEG2 stream holds one video stream, 0");
    }
    return std::make_unique<media::Y4mReader>(fd, input_name, peeked, options.host_frames);
  }
  media::FfmpegReaderOptions reader;
  reader.stream_index = options.stream_index;
  reader.convert_to_yv12 = options.convert_to_yv12;
  reader.verbose = options.verbose;
  reader.log = options.log;
  return LoadFfmpegModule(options.ffmpeg_module, input_name).Open(fd, peeked, input_name, reader);
}

}  // namespace vorlith::runner
