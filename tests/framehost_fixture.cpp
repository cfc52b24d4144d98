/*
 * Builds and splits the YUV4MPEG2 streams the end-to-end tests use, and gives each test a scratch
 * directory that its destructor removes with everything in it. Framehost_ and Shell run the built
 * program through RunProcess, Shell with FRAMEHOST, PLUGIN_DIR and DIR set; ExampleClip writes the
 * generator's clip into that directory.
 */
#include "framehost_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "y4m_header.h"

namespace vorlith::testing {

SplitStream Split(const std::string& bytes) {
  SplitStream split;
  // The header ends at the first line feed, and at starts just past it.
  std::size_t at = bytes.find('\n') + 1;
  split.header = bytes.substr(0, at);
  // Parsed without its line feed, the header gives the byte count of each frame's planes.
  const media::Y4mHeader header = media::ParseY4mHeader(split.header.substr(0, at - 1), "test");
  while (at < bytes.size()) {
    const std::size_t line_end = bytes.find('\n', at) + 1;
    // A frame is its FRAME line, of any length, plus FrameBytes() of planes.
    const std::size_t end = line_end + static_cast<std::size_t>(header.format.FrameBytes());
    split.frames.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return split;
}

std::string ProgressiveStream(int width, int height, int frames) {
  std::string bytes = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) +
                      " F25:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
  for (int f = 0; f < frames; ++f) {
    // Odd frames carry "Ip" on their FRAME line and even ones carry nothing.
    bytes += f % 2 ? "FRAME Ip\n" : "FRAME\n";
    for (int r = 0; r < height; ++r) {
      for (int j = 0; j < width; ++j) bytes += static_cast<char>((r + j + f) / 2);
    }
    // There are two chroma planes of rounded-up half size: 16x16 gives 2*8*8 = 128 bytes.
    bytes.append(2 * static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2), '\x80');
  }
  return bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Framehost::Framehost() {
  char pattern[] = "/tmp/framehost_test.XXXXXX";
  // mkdtemp fills in the XXXXXX of pattern in place, and dir_ keeps a copy.
  dir_ = mkdtemp(pattern);
}

Framehost::~Framehost() { std::filesystem::remove_all(dir_); }

std::vector<std::string> Framehost::DirectoryNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ProcessResult Framehost::Framehost_(std::vector<std::string> args, const std::string& stdin_path) {
  // The program path becomes argv[0].
  args.insert(args.begin(), FRAMEHOST_PATH);
  return RunProcess(args, "", stdin_path);
}

ProcessResult Framehost::Shell(const std::string& script, const std::string& stdin_path) {
  const std::string framehost = FRAMEHOST_PATH;
  return RunProcess(
      {"/bin/sh", "-c", script}, "", stdin_path,
      {"FRAMEHOST=" + framehost,
       "PLUGIN_DIR=" + std::filesystem::path(framehost).parent_path().string(), "DIR=" + dir_});
}

std::string Framehost::ExampleClip(int frames, const std::string& size) {
  const std::string path = Path("example.y4m");
  std::vector<std::string> args{MAKE_PULLDOWN_CLIP_PATH, "--frames=" + std::to_string(frames)};
  if (!size.empty()) args.push_back("--size=" + size);
  args.push_back(path);
  const ProcessResult made = RunProcess(args);
  // EXPECT rather than ASSERT, so the path is returned even when generation failed.
  EXPECT_EQ(made.exit_status, 0) << made.err;
  return path;
}

}  // namespace vorlith::testing
