// Frames decoded ahead on a thread of their own (decode_ahead.h): the host
// hears, frame by frame, exactly what a reader on its own thread tells it
// (the frame, its flags, the log lines before it, the damage and timing as
// they then stood), on clean, damaged and cut-short files; and ending it,
// at any frame, whatever its thread waits for, gives every frame back and
// leaves no thread behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decode_ahead.h"
#include "ffmpeg_clips.h"
#include "file_bytes.h"
#include "host_frame_supply.h"
#include "log_relay.h"
#include "video_file.h"
#include "wait_watchdog.h"
#include "y4m_streams.h"

namespace vorlith::testing {
namespace {

using media::DecodeAhead;
using media::FfmpegReader;
using media::LogRelay;

// What the host hears as it reads one frame, or the end; all but the
// frame's bytes as text, so that a difference reads plainly.
struct Heard {
  std::string told;
  std::string bytes;
};

std::string Describe(const media::FrameFlags& flags) {
  return std::to_string(flags.stated) + std::to_string(flags.interlaced) +
         std::to_string(flags.top_field_first) + std::to_string(flags.repeat_stated) +
         std::to_string(flags.repeat_field);
}

std::string Describe(const media::FrameStream::Damage& damage, const media::Timing& timing) {
  std::string text = "lost " + std::to_string(damage.frames_lost) + ", damaged " +
                     std::to_string(damage.frames_damaged) + ", errors " +
                     std::to_string(damage.file_errors) + ", at";
  for (const media::FrameRange& range : damage.frames) {
    text += " " + std::to_string(range.first) + "-" + std::to_string(range.last);
  }
  return text + "; timing " + std::to_string(timing.varied) + " " + std::to_string(timing.frames) +
         " " + std::to_string(timing.seconds);
}

// FFmpeg's line with the address of its decoder's context, which differs
// from one reader to the next, left out.
std::string WithoutAddresses(const std::string& line) {
  const std::size_t at = line.find(" @ 0x");
  const std::size_t end = line.find(']', at);
  if (at == std::string::npos || end == std::string::npos) return line;
  return line.substr(0, at) + line.substr(end);
}

// Reads every frame of `path` into the host's frames, through `read`, and
// notes what the host hears after each.
template <typename Read, typename Tell>
std::vector<Heard> HearAll(const media::StreamFormat& format, media::HostFrameSupply& supply,
                           std::vector<std::string>& lines, Read read, Tell tell) {
  std::vector<Heard> heard;
  for (;;) {
    FhmFrame frame{};
    media::FrameInfo info;
    const bool more = read(&frame, &info);
    Heard now{tell(), ""};
    for (const std::string& line : lines) now.told.append("\n").append(WithoutAddresses(line));
    lines.clear();
    if (more) {
      now.told.append("\nflags ").append(Describe(info.flags));
      host::PlaneBuffer planes[host::kPlaneCount];
      for (int p = 0; p < host::kPlaneCount; ++p) {
        planes[p] = {frame.data[p], frame.pitch[p], format.PlaneWidth(p), format.PlaneHeight(p)};
      }
      now.bytes = PlaneBytes(planes);
      supply.Adopt(frame.handle);
    }
    supply.Collect();
    heard.push_back(std::move(now));
    if (!more) return heard;
  }
}

std::vector<Heard> HearOnOneThread(const std::string& path) {
  media::HostFrameSupply supply;
  std::vector<std::string> lines;
  media::FfmpegReaderOptions options;
  options.log = [&](std::string_view line) { lines.emplace_back(line); };
  const VideoFile file(path, options, &supply.calls());
  FfmpegReader& reader = file.reader();
  return HearAll(
      reader.format(), supply, lines,
      [&](FhmFrame* frame, media::FrameInfo* info) { return reader.ReadDecodedFrame(frame, info); },
      [&] { return Describe(reader.damage(), reader.timing()); });
}

std::vector<Heard> HearDecodedAhead(const std::string& path) {
  media::HostFrameSupply supply;
  std::vector<std::string> lines;
  LogRelay relay([&](std::string_view line) { lines.emplace_back(line); });
  media::FfmpegReaderOptions options;
  options.log = [&](std::string_view line) { relay.Write(line); };
  const VideoFile file(path, options, &supply.calls());
  DecodeAhead ahead(file.reader(), relay);
  return HearAll(
      file.reader().format(), supply, lines,
      [&](FhmFrame* frame, media::FrameInfo* info) { return ahead.ReadDecodedFrame(frame, info); },
      [&] { return Describe(ahead.damage(), ahead.timing()); });
}

enum class Damage { kNone, kOverwritten, kCut };

struct HeardCase {
  std::string name;
  std::string encoder;
  std::vector<std::string> make;
  Damage damage;
};

void PrintTo(const HeardCase& c, std::ostream* os) { *os << c.name; }

class DecodeAheadClips : public FfmpegClips, public ::testing::WithParamInterface<HeardCase> {
 protected:
  std::string MakeCase(const HeardCase& c) {
    const std::string clean = MakeClip("clean_" + c.name, c.make);
    if (c.damage == Damage::kNone) return clean;
    std::string bytes = ReadFile(clean);
    const std::size_t middle = bytes.size() / 2;
    if (c.damage == Damage::kCut) {
      bytes.resize(middle);
    } else {
      for (std::size_t i = middle; i < middle + 3000; ++i) bytes[i] = static_cast<char>(i * 151);
    }
    WriteFile(Path(c.name), bytes);
    return Path(c.name);
  }
};

TEST_P(DecodeAheadClips, TellTheHostWhatAReaderOnItsThreadTells) {
  const HeardCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeCase(c);
  const std::vector<Heard> expected = HearOnOneThread(clip);
  const std::vector<Heard> heard = HearDecodedAhead(clip);
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t n = 0; n < heard.size(); ++n) {
    EXPECT_EQ(heard[n].told, expected[n].told) << "at frame " << n;
    EXPECT_TRUE(heard[n].bytes == expected[n].bytes) << "frame " << n << " differs";
  }
  if (c.damage != Damage::kNone) {
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Heard& at) {
      return at.told.find("\n[") != std::string::npos;
    })) << "the damage was not told";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, DecodeAheadClips,
    ::testing::Values(HeardCase{"telecined.mpg", "mpeg2video", kTelecinedMpeg2, Damage::kNone},
                      HeardCase{"overwritten.mpg", "mpeg2video", kMpeg2, Damage::kOverwritten},
                      HeardCase{"overwritten.ts", "mpeg2video", kMpeg2, Damage::kOverwritten},
                      HeardCase{"cut.ts", "mpeg2video", kMpeg2, Damage::kCut},
                      // Frames the decoder cannot decode into the host's: copied.
                      HeardCase{"odd_width.mkv", "libx264",
                                Args(kTestSource, {"-frames:v", "8", "-vf", "crop=318:240:0:0",
                                                   "-c:v", "libx264"}),
                                Damage::kNone}),
    [](const ::testing::TestParamInfo<HeardCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

// The input as a regular file, or as a pipe that holds the file's first
// half and stalls there, its writer still open.
enum class Input { kFile, kStalledPipe };

struct EndCase {
  const char* name;
  Input input;
  int frames_read;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class DecodeAheadEnds : public FfmpegClips, public ::testing::WithParamInterface<EndCase> {};

// Ended after a few frames, as a stop, a failing scan or the end of the
// frames asked for end it: at once, though its thread waits for input that
// never comes or for room, with every frame of the host's given back.
TEST_P(DecodeAheadEnds, AtOnceWithEveryFrameBack) {
  const EndCase& c = GetParam();
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip("clip.mkv", kMpeg2);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ExitIfStillWaitingAfter(std::chrono::seconds(10));
        int fd = open(clip.c_str(), O_RDONLY);
        int writer = -1;
        if (c.input == Input::kStalledPipe) {
          const std::string bytes = ReadFile(clip);
          int ends[2];
          if (pipe(ends) != 0 || fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) < 0) std::_Exit(3);
          const auto half = static_cast<ssize_t>(bytes.size() / 2);
          if (write(ends[1], bytes.data(), half) != half) std::_Exit(3);
          close(fd);
          fd = ends[0];
          writer = ends[1];
        }
        media::HostFrameSupply supply;
        {
          LogRelay relay({});
          media::FfmpegReaderOptions options;
          auto reader = std::make_unique<FfmpegReader>(fd, "", "clip", options, &supply.calls());
          DecodeAhead ahead(*reader, relay);
          for (int n = 0; n < c.frames_read; ++n) {
            FhmFrame frame{};
            if (!ahead.ReadDecodedFrame(&frame, nullptr)) std::_Exit(4);
            supply.Adopt(frame.handle);
            supply.Collect();
          }
          // Time for the thread to decode as far as it may, or to stall.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        supply.Collect();
        const int live = supply.LiveFrames();
        std::fprintf(stderr, "%d frames still out", live);
        if (writer >= 0) close(writer);
        std::_Exit(live == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeAheadEnds,
    ::testing::Values(EndCase{"file_unread", Input::kFile, 0},
                      EndCase{"file_after_one_frame", Input::kFile, 1},
                      EndCase{"stalled_pipe_unread", Input::kStalledPipe, 0},
                      EndCase{"stalled_pipe_after_three_frames", Input::kStalledPipe, 3}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlith::testing
