/*
 * Builds test clips with the ffmpeg and x264 programs inside a temporary directory that the
 * fixture makes when constructed and removes, contents and all, when destroyed. Each program is
 * looked up on PATH at its first use and the result is kept. The Missing functions give a reason
 * to skip. The Make functions run a command that writes Path(name) and fail the test on a nonzero
 * exit. The decode functions have ffmpeg write YUV4MPEG2 beside the input and read it back frame
 * by frame with Y4mReader.
 */
#include "ffmpeg_clips.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "file_bytes.h"
#include "run_process.h"
#include "y4m_frame_buffer.h"
#include "y4m_reader.h"
#include "y4m_streams.h"

namespace vorlith::testing {
namespace {

// A program's path, found on PATH, or empty.
std::string FindProgram(const std::string& name) {
  // PATH is split on ':'; an unset PATH finds nothing, and an empty entry is skipped rather than
  // taken as the current directory.
  const char* path = std::getenv("PATH");
  std::istringstream directories(path ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/" + name;
    if (!directory.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

const std::string& FfmpegProgram() {
  // Searched once, at first use, and kept for the rest of the process.
  static const std::string program = FindProgram("ffmpeg");
  return program;
}

const std::string& X264Program() {
  static const std::string program = FindProgram("x264");
  return program;
}

}  // namespace

FfmpegClips::FfmpegClips() {
  char pattern[] = "/tmp/ffmpeg_clips.XXXXXX";
  // mkdtemp fills in the XXXXXX in place and creates the directory, so each fixture gets a fresh
  // one of its own.
  dir_ = mkdtemp(pattern);
}

FfmpegClips::~FfmpegClips() { std::filesystem::remove_all(dir_); }

std::string FfmpegClips::MissingEncoder(const std::string& encoder) {
  // Asked once: the list does not change while the tests run.
  if (FfmpegProgram().empty()) return "the ffmpeg program is not installed (Debian: ffmpeg)";
  // The result is kept even when the listing failed. The encoder's name must stand between spaces,
  // so a longer name that merely contains it does not match.
  static const ProcessResult listed = RunProcess({FfmpegProgram(), "-hide_banner", "-encoders"});
  if (listed.exit_status != 0) return "ffmpeg -encoders failed: " + listed.err;
  if (listed.out.find(" " + encoder + " ") == std::string::npos) {
    return "this ffmpeg has no " + encoder + " encoder";
  }
  return "";
}

std::string FfmpegClips::MakeClip(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> command = {FfmpegProgram(), "-v", "error", "-y"};
  command.insert(command.end(), args.begin(), args.end());
  // The output file goes last, after every argument from the caller.
  command.push_back(Path(name));
  const ProcessResult made = RunProcess(command);
  // EXPECT rather than ASSERT: the test goes on, and the path is returned even when ffmpeg failed.
  EXPECT_EQ(made.exit_status, 0) << "making " << name << ": " << made.err;
  return Path(name);
}

std::string FfmpegClips::MissingX264() {
  return X264Program().empty() ? "the x264 program is not installed (Debian: x264)" : "";
}

std::string FfmpegClips::MakeClipWithX264(const std::string& name,
                                          const std::vector<std::string>& args,
                                          const std::string& input) {
  std::vector<std::string> command = {X264Program(), "--quiet"};
  command.insert(command.end(), args.begin(), args.end());
  // x264 takes its output after -o and its y4m input last.
  command.insert(command.end(), {"-o", Path(name), input});
  const ProcessResult made = RunProcess(command);
  EXPECT_EQ(made.exit_status, 0) << "making " << name << ": " << made.err;
  return Path(name);
}

FfmpegClips::UnreadableClips FfmpegClips::MakeUnreadableClips() {
  UnreadableClips clips;
  clips.yuv422_with_audio =
      MakeClip("with_audio.mkv", {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-f", "lavfi",
                                  "-i", "sine", "-frames:v", "2", "-t", "0.1", "-c:v", "ffv1",
                                  "-pix_fmt", "yuv422p", "-c:a", "pcm_s16le"});
  clips.audio_only = MakeClip("audio.wav", {"-f", "lavfi", "-i", "sine", "-t", "0.1"});
  clips.not_media = Path("notes.txt");
  WriteFile(clips.not_media, "not a video, only words\n");
  clips.not_media_named_mkv = Path("notes.mkv");
  std::string words;
  for (int i = 0; i < 500; ++i) words += "not a video, only words\n";
  WriteFile(clips.not_media_named_mkv, words);
  return clips;
}

std::string FfmpegClips::DecodeToY4m(const std::string& path,
                                     const std::vector<std::string>& args) {
  // The y4m goes beside the input, with .ffmpeg.y4m added to its name; thanks to -y, a second
  // decode of the same path overwrites it.
  const std::string y4m = path + ".ffmpeg.y4m";
  std::vector<std::string> command = {FfmpegProgram(), "-v", "error", "-y", "-i", path};
  command.insert(command.end(), args.begin(), args.end());
  command.insert(command.end(), {"-f", "yuv4mpegpipe", y4m});
  const ProcessResult decoded = RunProcess(command);
  EXPECT_EQ(decoded.exit_status, 0) << "decoding " << path << ": " << decoded.err;
  return y4m;
}

DecodedClip FfmpegClips::DecodeWithFfmpeg(const std::string& path,
                                          const std::vector<std::string>& args) {
  const std::string y4m = DecodeToY4m(path, args);
  DecodedClip clip;
  const int fd = open(y4m.c_str(), O_RDONLY);
  // A failed decode has already failed the test; a file that cannot be opened gives an empty clip.
  if (fd < 0) return clip;
  media::Y4mReader reader(fd, y4m);
  clip.header_line = reader.header().line;
  media::Y4mFrameBuffer frame(reader.format());
  // One frame buffer serves every read, so each frame's plane bytes are stored before the next
  // read overwrites them.
  while (reader.ReadFrame(frame.planes(), nullptr))
    clip.frames.push_back(PlaneBytes(frame.planes()));
  close(fd);
  return clip;
}

const std::vector<std::string> kTestSource = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25"};

const std::vector<std::string> kTelecinedMpeg2 = {
    "-f",        "lavfi",
    "-i",        "testsrc2=size=352x240:rate=24000/1001",
    "-vf",       "telecine=first_field=top:pattern=23",
    "-frames:v", "15",
    "-c:v",      "mpeg2video",
    "-flags",    "+ildct+ilme",
    "-top",      "1"};

const std::vector<std::string> kInterlacedH264 = {
    "-f",      "lavfi",  "-i",         "testsrc2=size=320x240:rate=25", "-frames:v", "40", "-c:v",
    "libx264", "-flags", "+ildct+ilme"};

const std::vector<std::string> kMpeg2 = {
    "-f", "lavfi", "-i", "testsrc2=size=352x240:rate=30", "-frames:v", "40", "-c:v", "mpeg2video"};

// `head` is taken by value so that it can be extended and returned.
std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace vorlith::testing
