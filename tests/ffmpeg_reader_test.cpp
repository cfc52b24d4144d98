// The FFmpeg reader against the ffmpeg program: the same file decoded by
// both gives the same header line and the same bytes in every frame, for
// the codecs and containers users bring. Then damaged files, refusals and
// open errors, and input through a descriptor whose first bytes were read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "ffmpeg_clips.h"
#include "ffmpeg_reader.h"
#include "file_bytes.h"
#include "stream_source_clip.h"
#include "video_file.h"
#include "y4m_frame_buffer.h"
#include "y4m_header.h"
#include "y4m_streams.h"

namespace vorlith::testing {
namespace {

using media::FfmpegReader;
using media::FfmpegReaderOptions;

// Every line the reader sent to its log.
struct Logged {
  std::vector<std::string> lines;
  FfmpegReaderOptions Options(bool convert = false) {
    FfmpegReaderOptions options;
    options.convert_to_yv12 = convert;
    options.log = [this](std::string_view line) { lines.emplace_back(line); };
    return options;
  }
};

// Every frame the reader gives, into planes with rows padded to 64 bytes
// as the host's frames are.
std::vector<std::string> ReadAllFrames(FfmpegReader& reader) {
  const std::int32_t width = reader.format().width;
  media::Y4mFrameBuffer frame(reader.format(), (64 - width % 64) % 64);
  std::vector<std::string> frames;
  while (reader.ReadFrame(frame.planes(), nullptr)) frames.push_back(PlaneBytes(frame.planes()));
  return frames;
}

// A file name as a test's name.
std::string TestName(std::string name) {
  for (char& c : name) {
    if (c == '.') c = '_';
  }
  return name;
}

struct ComparisonCase {
  std::string name;  // the test's name and the clip's file name
  std::string encoder;
  std::vector<std::string> make;           // ffmpeg's arguments before the output
  std::vector<std::string> ffmpeg_decode;  // ffmpeg's arguments for its y4m
  bool convert = false;
  media::FieldOrder field_order = media::FieldOrder::kProgressive;
};

void PrintTo(const ComparisonCase& c, std::ostream* os) { *os << c.name; }

class FfmpegReaderMatchesFfmpeg : public FfmpegClips,
                                  public ::testing::WithParamInterface<ComparisonCase> {};

TEST_P(FfmpegReaderMatchesFfmpeg, HeaderLineAndEveryFrame) {
  const ComparisonCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip(c.name, c.make);
  const DecodedClip expected = DecodeWithFfmpeg(clip, c.ffmpeg_decode);
  ASSERT_FALSE(expected.frames.empty());

  Logged logged;
  const VideoFile file(clip, logged.Options(c.convert));
  FfmpegReader& reader = file.reader();
  EXPECT_EQ(reader.y4m_header().line, expected.header_line);
  EXPECT_EQ(reader.format().field_order, c.field_order);
  const std::vector<std::string> frames = ReadAllFrames(reader);
  ASSERT_EQ(frames.size(), expected.frames.size());
  for (std::size_t n = 0; n < frames.size(); ++n) {
    EXPECT_TRUE(frames[n] == expected.frames[n]) << "frame " << n << " differs";
  }
  EXPECT_EQ(reader.frames_read(), static_cast<std::int64_t>(frames.size()));
  EXPECT_EQ(reader.frames_lost(), 0);
  EXPECT_EQ(reader.frames_damaged(), 0);
  EXPECT_FALSE(reader.timing().varied);
  EXPECT_TRUE(logged.lines.empty()) << logged.lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FfmpegReaderMatchesFfmpeg,
    ::testing::Values(
        ComparisonCase{
            "h264_interlaced.mkv",
            "libx264",
            Args(kTestSource, {"-frames:v", "12", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                               "-flags", "+ildct+ilme", "-x264opts", "tff=1"}),
            {},
            false,
            // What libx264 makes of these options, as its frames say.
            media::FieldOrder::kBottomFieldFirst},
        ComparisonCase{"mpeg2_telecined.mpg",
                       "mpeg2video",
                       kTelecinedMpeg2,
                       {},
                       false,
                       media::FieldOrder::kTopFieldFirst},
        ComparisonCase{"mpeg2_telecined.ts",
                       "mpeg2video",
                       kTelecinedMpeg2,
                       {},
                       false,
                       media::FieldOrder::kTopFieldFirst},
        ComparisonCase{"ffv1_odd_size.mkv",
                       "ffv1",
                       {"-f", "lavfi", "-i", "testsrc2=size=720x300:rate=30", "-vf",
                        "scale=715:299,format=yuv420p", "-frames:v", "4", "-c:v", "ffv1"},
                       {},
                       false,
                       media::FieldOrder::kProgressive},
        ComparisonCase{
            "mjpeg_full_range.avi",
            "mjpeg",
            Args(kTestSource, {"-frames:v", "3", "-pix_fmt", "yuvj420p", "-c:v", "mjpeg"}),
            {},
            false,
            media::FieldOrder::kProgressive},
        ComparisonCase{
            "h264_10bit.mkv",
            "libx264",
            Args(kTestSource, {"-frames:v", "5", "-pix_fmt", "yuv420p10le", "-c:v", "libx264"}),
            {"-pix_fmt", "yuv420p"},
            true,
            media::FieldOrder::kProgressive},
        ComparisonCase{"ffv1_422.mkv",
                       "ffv1",
                       Args(kTestSource, {"-frames:v", "3", "-pix_fmt", "yuv422p", "-c:v", "ffv1"}),
                       {"-pix_fmt", "yuv420p"},
                       true,
                       media::FieldOrder::kProgressive},
        // Full-range sources, converted: the header says the range of the
        // frames delivered, which libswscale writes in the limited range.
        ComparisonCase{"png_rgb.mkv",
                       "png",
                       Args(kTestSource, {"-frames:v", "3", "-pix_fmt", "rgb24", "-c:v", "png"}),
                       {"-pix_fmt", "yuv420p"},
                       true,
                       media::FieldOrder::kProgressive},
        ComparisonCase{"ffv1_gray.mkv",
                       "ffv1",
                       Args(kTestSource, {"-frames:v", "3", "-pix_fmt", "gray", "-c:v", "ffv1"}),
                       {"-pix_fmt", "yuv420p"},
                       true,
                       media::FieldOrder::kProgressive},
        ComparisonCase{
            "mjpeg_full_range_422.avi",
            "mjpeg",
            Args(kTestSource, {"-frames:v", "3", "-pix_fmt", "yuvj422p", "-c:v", "mjpeg"}),
            {"-pix_fmt", "yuv420p"},
            true,
            media::FieldOrder::kProgressive}),
    [](const ::testing::TestParamInfo<ComparisonCase>& info) { return TestName(info.param.name); });

// How many frames a file holds: its count where the container keeps one
// (MP4), else the duration at the stream's rate, an estimate for the
// progress line (transport and program streams, Matroska).
TEST_F(FfmpegClips, FrameCountOrAnEstimateFromTheDuration) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const struct {
    std::string name;
    bool counted;
  } cases[] = {
      {"forty.mp4", true}, {"forty.ts", false}, {"forty.mpg", false}, {"forty.mkv", false}};
  for (const auto& c : cases) {
    const std::string clip = MakeClip(c.name, kMpeg2);
    Logged logged;
    const VideoFile file(clip, logged.Options());
    const FfmpegReader& reader = file.reader();
    EXPECT_EQ(reader.frame_count(), c.counted ? 40 : 0) << c.name;
    if (c.counted) {
      EXPECT_EQ(reader.estimated_frame_count(), 0) << c.name;
    } else {
      EXPECT_NEAR(reader.estimated_frame_count(), 40, 1) << c.name;
    }
  }
}

// A clip of 40 frames whose bytes from `from` (a fraction of its size) on
// are cut off, or overwritten in a stretch of 3000 bytes.
struct DamageCase {
  std::string name;
  std::string encoder;
  std::vector<std::string> make;
  bool truncate;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class FfmpegReaderOnDamage : public FfmpegClips,
                             public ::testing::WithParamInterface<DamageCase> {};

// The number in the first "<clip>: frame N: ..." line, or -1.
long long FirstReportedFrame(const std::vector<std::string>& lines, const std::string& clip) {
  const std::string lead = clip + ": frame ";
  for (const std::string& line : lines) {
    if (line.rfind(lead, 0) == 0) return std::stoll(line.substr(lead.size()));
  }
  return -1;
}

TEST_P(FfmpegReaderOnDamage, ReadsTheFramesBeforeTheDamageAndReportsIt) {
  const DamageCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clean = MakeClip("clean_" + c.name, c.make);
  Logged clean_log;
  const VideoFile clean_file(clean, clean_log.Options());
  const std::vector<std::string> expected = ReadAllFrames(clean_file.reader());
  ASSERT_EQ(expected.size(), 40u);

  std::string bytes = ReadFile(clean);
  const std::size_t middle = bytes.size() / 2;
  if (c.truncate) {
    bytes.resize(middle);
  } else {
    for (std::size_t i = middle; i < middle + 3000; ++i) bytes[i] = static_cast<char>(i * 151);
  }
  const std::string damaged = Path(c.name);
  WriteFile(damaged, bytes);

  Logged logged;
  const VideoFile file(damaged, logged.Options());
  FfmpegReader& reader = file.reader();
  const std::vector<std::string> frames = ReadAllFrames(reader);
  EXPECT_GT(reader.frames_lost() + reader.frames_damaged() + reader.input_errors(), 0);
  const long long reported = FirstReportedFrame(logged.lines, damaged);
  ASSERT_GT(reported, 0) << "no report names a frame";
  ASSERT_LE(reported, static_cast<long long>(frames.size()));
  for (long long n = 0; n < reported; ++n) {
    EXPECT_TRUE(frames[n] == expected[n]) << "frame " << n << " before the damage differs";
  }
  for (const std::string& line : logged.lines) EXPECT_EQ(line.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FfmpegReaderOnDamage,
    ::testing::Values(DamageCase{"truncated.mkv", "libx264", kInterlacedH264, true},
                      DamageCase{"corrupted.mkv", "libx264", kInterlacedH264, false},
                      DamageCase{"truncated.ts", "mpeg2video", kMpeg2, true},
                      DamageCase{"corrupted.ts", "mpeg2video", kMpeg2, false},
                      DamageCase{"corrupted.mpg", "mpeg2video", kMpeg2, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return TestName(info.param.name); });

// Files that cannot be read as asked: one line naming the file and the cause.
class FfmpegReaderRefuses : public FfmpegClips {};

TEST_F(FfmpegReaderRefuses, FilesWithoutAReadableVideoStream) {
  if (const std::string why = MissingEncoder("ffv1"); !why.empty()) GTEST_SKIP() << why;
  const UnreadableClips clips = MakeUnreadableClips();
  const std::string& with_audio = clips.yuv422_with_audio;
  const std::string& audio_only = clips.audio_only;
  const std::string& not_media = clips.not_media;

  struct Refusal {
    std::string path;
    std::optional<int> stream;
    std::string message;
  };
  const Refusal refusals[] = {
      {not_media, {}, not_media + ": Invalid data found when processing input"},
      {clips.not_media_named_mkv,
       {},
       clips.not_media_named_mkv +
           ": Invalid data found when processing input (EBML header parsing failed)"},
      {audio_only, {}, audio_only + ": no video stream"},
      {with_audio, 2, with_audio + ": there is no stream 2: the file has 2 (numbered from 0)"},
      {with_audio, -1, with_audio + ": there is no stream -1: the file has 2 (numbered from 0)"},
      {with_audio, 1, with_audio + ": stream 1 is audio, not video"},
      {with_audio, 0,
       with_audio + ": pixel format yuv422p is not 8-bit 4:2:0 (yuv420p); add --to-yv12 to "
                    "convert it with libswscale"},
  };
  for (const Refusal& refusal : refusals) {
    Logged logged;
    FfmpegReaderOptions options = logged.Options();
    options.stream_index = refusal.stream;
    try {
      const VideoFile file(refusal.path, options);
      ADD_FAILURE() << refusal.path << " opened";
    } catch (const media::MediaError& error) {
      EXPECT_EQ(error.what(), refusal.message);
    }
    // What FFmpeg said while it looked at the file is in the message.
    EXPECT_TRUE(logged.lines.empty()) << refusal.path << ": " << logged.lines.front();
  }
  // The same stream, converted, opens.
  Logged logged;
  FfmpegReaderOptions options = logged.Options(true);
  options.stream_index = 0;
  const VideoFile file(with_audio, options);
  EXPECT_EQ(ReadAllFrames(file.reader()).size(), 2u);
}

// Streams that change on the way: the rate (told, frames kept) and the
// frame size (the stream ends there with an error).
class FfmpegReaderOnChangingStream : public FfmpegClips {};

TEST_F(FfmpegReaderOnChangingStream, SaysThatTheRateVaried) {
  if (const std::string why = MissingEncoder("ffv1"); !why.empty()) GTEST_SKIP() << why;
  // 0.4 s of nothing after frame 4, timestamps kept as they are.
  const std::string clip = MakeClip(
      "gap.mkv", {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "10", "-vf",
                  "setpts=N/25/TB+gte(N\\,5)*0.4/TB", "-fps_mode", "passthrough", "-c:v", "ffv1"});
  Logged logged;
  const VideoFile file(clip, logged.Options());
  FfmpegReader& reader = file.reader();
  EXPECT_EQ(ReadAllFrames(reader).size(), 10u);
  const media::Timing timing = reader.timing();
  EXPECT_TRUE(timing.varied);
  // Ten frames of 40 ms, and the 0.4 s after frame 4.
  EXPECT_EQ(timing.frames, 10);
  EXPECT_NEAR(timing.seconds, 0.8, 1e-9);
  EXPECT_EQ(reader.frames_lost(), 0);
}

// A pixel format that changes on the way, at one frame size: converted
// with --to-yv12, else the stream ends there with an error.
TEST_F(FfmpegReaderOnChangingStream, TakesAPixelFormatThatChangesOnlyConverted) {
  if (const std::string why = MissingEncoder("libx264"); !why.empty()) GTEST_SKIP() << why;
  const std::string yuv420 =
      MakeClip("yuv420.ts", Args(kTestSource, {"-frames:v", "5", "-c:v", "libx264"}));
  const std::string yuv422 = MakeClip(
      "yuv422.ts", Args(kTestSource, {"-frames:v", "4", "-pix_fmt", "yuv422p", "-c:v", "libx264"}));
  const std::string joined = Path("joined.ts");
  WriteFile(joined, ReadFile(yuv420) + ReadFile(yuv422));

  Logged converted_log;
  const VideoFile converted(joined, converted_log.Options(true));
  EXPECT_EQ(ReadAllFrames(converted.reader()).size(), 9u);
  EXPECT_FALSE(converted.reader().damage().any());

  Logged logged;
  const VideoFile file(joined, logged.Options());
  media::Y4mFrameBuffer frame(file.reader().format());
  std::int64_t read = 0;
  try {
    while (file.reader().ReadFrame(frame.planes(), nullptr)) ++read;
    ADD_FAILURE() << "the stream ended cleanly after " << read << " frames";
  } catch (const media::MediaError& error) {
    EXPECT_EQ(read, 5);
    EXPECT_EQ(std::string(error.what()),
              joined +
                  ": frame 5: the pixel format changes from yuv420p, and pixel format yuv422p is "
                  "not 8-bit 4:2:0 (yuv420p); add --to-yv12 to convert it with libswscale");
  }
}

// Timestamps are whatever the file says: a jump of more than 2^62 units
// (here in a NUT file) is taken without overflow, frames and all.
TEST_F(FfmpegReaderOnChangingStream, TakesTimestampsThatJumpFarAhead) {
  if (const std::string why = MissingEncoder("ffv1"); !why.empty()) GTEST_SKIP() << why;
  const std::string plain = MakeClip(
      "plain.nut",
      {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "6", "-c:v", "ffv1"});
  const std::string jump =
      MakeClip("jump.nut", {"-i", plain, "-c", "copy", "-bsf:v",
                            "setts=ts='if(lt(N\\,3)\\,N\\,N+5000000000000000000)'", "-f", "nut"});
  Logged logged;
  const VideoFile file(jump, logged.Options());
  FfmpegReader& reader = file.reader();
  EXPECT_EQ(ReadAllFrames(reader).size(), 6u);
  EXPECT_TRUE(reader.timing().varied);
  EXPECT_FALSE(reader.damage().any());
}

TEST_F(FfmpegReaderOnChangingStream, StopsAtAFrameOfAnotherSize) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string wide = MakeClip("wide.ts", Args(kMpeg2, {"-frames:v", "5"}));
  const std::string narrow =
      MakeClip("narrow.ts", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-frames:v", "4",
                             "-c:v", "mpeg2video"});
  const std::string joined = Path("joined.ts");
  WriteFile(joined, ReadFile(wide) + ReadFile(narrow));

  Logged logged;
  const VideoFile file(joined, logged.Options());
  FfmpegReader& reader = file.reader();
  EXPECT_EQ(reader.format().width, 352);
  media::Y4mFrameBuffer frame(reader.format());
  std::int64_t read = 0;
  try {
    while (reader.ReadFrame(frame.planes(), nullptr)) ++read;
    ADD_FAILURE() << "the stream ended cleanly after " << read << " frames";
  } catch (const media::MediaError& error) {
    // MPEG-2's last frame before the join is lost to the decoder, as the
    // ffmpeg program loses it too.
    EXPECT_EQ(read, 4);
    EXPECT_EQ(std::string(error.what()),
              joined +
                  ": frame 4: the frame size changes from 352x240 to 320x240; framehost reads "
                  "frames of one size (split the file where the size changes)");
  }
  EXPECT_TRUE(logged.lines.empty()) << logged.lines.front();
}

// The decoder's flags for each frame, as the source clip hands them on to
// the runner.
std::vector<media::FrameFlags> FlagsThroughTheClip(const std::string& path) {
  std::vector<media::FrameFlags> flags;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    ADD_FAILURE() << path << ": cannot open";
    return flags;
  }
  {
    host::Environment env;
    Logged logged;
    media::StreamSourceClip clip(
        env, std::make_unique<FfmpegReader>(fd, std::string_view(), path, logged.Options()), path);
    for (int n = 0; clip.HasFrame(n); ++n) {
      EXPECT_TRUE(clip.GetFrame(n, &env));
      flags.push_back(clip.TakeFrameInfo(n).flags);
    }
  }
  close(fd);
  return flags;
}

class FfmpegReaderFlags : public FfmpegClips {};

// Film coded at 24 frames a second whose flags repeat a field in 2 of every
// 4 frames, as x264's soft telecine (3:2 pulldown by flags) makes it, in
// the containers broadcast and the web carry it.
TEST_F(FfmpegReaderFlags, TellRepeatedFieldsOfSoftTelecine) {
  if (const std::string why = MissingX264(); !why.empty()) GTEST_SKIP() << why;
  if (const std::string why = MissingEncoder("rawvideo"); !why.empty()) GTEST_SKIP() << why;
  const std::string film =
      MakeClip("film.y4m", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=24000/1001",
                            "-frames:v", "24", "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe"});
  const std::string mkv =
      MakeClipWithX264("soft.mkv", {"--pulldown", "32", "--fake-interlaced"}, film);
  const std::string ts = MakeClip("soft.ts", {"-i", mkv, "-c", "copy"});
  for (const std::string& clip : {mkv, ts}) {
    const std::vector<media::FrameFlags> flags = FlagsThroughTheClip(clip);
    ASSERT_EQ(flags.size(), 24u) << clip;
    for (std::size_t cycle = 0; cycle < flags.size(); cycle += 4) {
      int repeats = 0;
      for (std::size_t n = cycle; n < cycle + 4; ++n) {
        EXPECT_TRUE(flags[n].stated && flags[n].repeat_stated) << clip << " frame " << n;
        repeats += flags[n].repeat_field ? 1 : 0;
      }
      EXPECT_EQ(repeats, 2) << clip << " frames " << cycle << "-" << cycle + 3;
    }
  }
}

// Film coded as MPEG-2 at 24 frames a second (no B-frames, so coded order
// is display order), made into soft telecine as a DVD carries it: the
// sequence is said to be 30000/1001 and interlaced, and each picture's
// flags show it as fields in the 3:2 pattern (top first and repeated, bottom
// first, bottom first and repeated, top first), each frame progressive.
std::string WithSoftTelecine(std::string stream) {
  constexpr int kTopFirst[4] = {1, 0, 0, 1};
  constexpr int kRepeat[4] = {1, 0, 1, 0};
  int picture = 0;
  const std::string start_code("\0\0\1", 3);
  for (std::size_t at = stream.find(start_code); at != std::string::npos && at + 9 < stream.size();
       at = stream.find(start_code, at + 3)) {
    auto byte = [&](std::size_t i) -> unsigned char& {
      return reinterpret_cast<unsigned char&>(stream[at + i]);
    };
    if (byte(3) == 0xB3) {
      byte(7) = static_cast<unsigned char>((byte(7) & 0xF0) | 4);  // frame_rate_code 30000/1001
    } else if (byte(3) == 0xB5 && (byte(4) >> 4) == 1) {
      byte(5) &= 0xF7;  // sequence extension: progressive_sequence 0
    } else if (byte(3) == 0xB5 && (byte(4) >> 4) == 8) {
      const int phase = picture++ % 4;
      byte(7) = static_cast<unsigned char>((byte(7) & 0x7D) | kTopFirst[phase] << 7 |
                                           kRepeat[phase] << 1);
      byte(8) |= 0x80;  // progressive_frame
    }
  }
  return stream;
}

TEST_F(FfmpegReaderFlags, TellRepeatedFieldsOfSoftTelecinedMpeg2) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string film =
      MakeClip("film.m2v", {"-f", "lavfi", "-i", "testsrc2=size=352x240:rate=24000/1001",
                            "-frames:v", "24", "-c:v", "mpeg2video", "-bf", "0", "-g", "12"});
  const std::string soft = Path("soft.m2v");
  WriteFile(soft, WithSoftTelecine(ReadFile(film)));
  const std::string vob = MakeClip("soft.vob", {"-i", soft, "-c", "copy", "-f", "vob"});
  const std::string ts = MakeClip("soft.ts", {"-fflags", "+genpts", "-i", soft, "-c", "copy"});
  for (const std::string& clip : {vob, ts}) {
    const std::vector<media::FrameFlags> flags = FlagsThroughTheClip(clip);
    ASSERT_EQ(flags.size(), 24u) << clip;
    for (std::size_t n = 0; n < flags.size(); ++n) {
      EXPECT_TRUE(flags[n].stated && flags[n].repeat_stated && !flags[n].interlaced)
          << clip << " frame " << n;
      EXPECT_EQ(flags[n].top_field_first, n % 4 == 0 || n % 4 == 3) << clip << " frame " << n;
      EXPECT_EQ(flags[n].repeat_field, n % 4 == 0 || n % 4 == 2) << clip << " frame " << n;
    }
  }
}

// Hard telecine coded as interlaced MPEG-2 says so in every frame, and
// repeats nothing; a codec without fields says nothing.
TEST_F(FfmpegReaderFlags, TellInterlacingOrNothing) {
  if (const std::string why = MissingEncoder("mpeg2video") + MissingEncoder("ffv1"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  for (const media::FrameFlags& flags :
       FlagsThroughTheClip(MakeClip("telecined.ts", kTelecinedMpeg2))) {
    EXPECT_TRUE(flags.stated && flags.interlaced && flags.top_field_first);
    EXPECT_TRUE(flags.repeat_stated && !flags.repeat_field);
  }
  const std::vector<media::FrameFlags> silent = FlagsThroughTheClip(
      MakeClip("progressive.mkv", Args(kTestSource, {"-frames:v", "3", "-c:v", "ffv1"})));
  ASSERT_EQ(silent.size(), 3u);
  for (const media::FrameFlags& flags : silent) EXPECT_TRUE(flags == media::FrameFlags{});
}

// framehost's "-": the reader takes back the bytes read to look for a
// YUV4MPEG2 signature, from a pipe and from a file that can seek.
class FfmpegReaderOnDescriptor : public FfmpegClips {};

TEST_F(FfmpegReaderOnDescriptor, TakesBackThePeekedBytes) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  for (const std::string name : {"piped.ts", "peeked.mp4"}) {
    const std::string clip = MakeClip(name, Args(kMpeg2, {"-frames:v", "6"}));
    Logged by_path_log;
    const VideoFile by_path(clip, by_path_log.Options());
    const std::vector<std::string> expected = ReadAllFrames(by_path.reader());

    const std::string bytes = ReadFile(clip);
    const bool pipe_it = name == "piped.ts";
    int fds[2] = {-1, -1};
    std::thread feeder;
    if (pipe_it) {
      ASSERT_EQ(pipe(fds), 0);
      feeder = std::thread([&] {
        for (std::size_t at = 0; at < bytes.size();) {
          const ssize_t put = write(fds[1], bytes.data() + at, bytes.size() - at);
          if (put <= 0) break;
          at += static_cast<std::size_t>(put);
        }
        close(fds[1]);
      });
    } else {
      fds[0] = open(clip.c_str(), O_RDONLY);
    }
    char peeked[10];
    ASSERT_EQ(read(fds[0], peeked, sizeof peeked), 10);
    Logged logged;
    {
      FfmpegReader reader(fds[0], std::string_view(peeked, sizeof peeked), "stdin",
                          logged.Options());
      EXPECT_EQ(reader.y4m_header().line, by_path.reader().y4m_header().line) << name;
      EXPECT_TRUE(ReadAllFrames(reader) == expected) << name;
    }
    if (feeder.joinable()) feeder.join();
    close(fds[0]);
    EXPECT_TRUE(logged.lines.empty()) << logged.lines.front();
  }
}

}  // namespace
}  // namespace vorlith::testing
