// framehost on video files, end to end: a file read directly gives the same
// report lines and writes the same bytes as the same file decoded to y4m by
// the ffmpeg program; damaged files are analysed as far as they decode,
// saying where the errors fell (and fail with --strict);
// files that cannot be read as asked are refused in one line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ffmpeg_clips.h"
#include "file_bytes.h"
#include "run_process.h"
#include "y4m_header.h"

namespace vorlith::testing {
namespace {

// The report lines of standard error, without the summary that names the
// input.
std::string ReportLines(const std::string& err) {
  std::string lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind('\r', 0) == 0) lines += line + "\n";
  }
  return lines;
}

ProcessResult Framehost(std::vector<std::string> args) {
  args.insert(args.begin(), FRAMEHOST_PATH);
  return RunProcess(args);
}

// framehost on a video file and on the same file decoded to y4m by ffmpeg,
// th=0 reporting every frame with a combed block and show=true painting
// them into `-o` files beside `decoded`: both succeed, with the same report
// lines and the same bytes written. Returns the run on the video file.
ProcessResult ExpectSameRunAsDecoded(std::vector<std::string> file_args,
                                     const std::string& decoded) {
  const std::string direct = decoded + ".direct.y4m";
  const std::string piped = decoded + ".piped.y4m";
  file_args.insert(file_args.end(), {"th=0", "show=true", "-o", direct});
  const ProcessResult from_file = Framehost(file_args);
  const ProcessResult from_y4m = Framehost({decoded, "th=0", "show=true", "-o", piped});
  EXPECT_EQ(from_file.exit_status, 0) << from_file.err;
  EXPECT_EQ(from_y4m.exit_status, 0) << from_y4m.err;
  EXPECT_NE(ReportLines(from_file.err), "");
  EXPECT_EQ(ReportLines(from_file.err), ReportLines(from_y4m.err));
  EXPECT_TRUE(ReadFile(direct) == ReadFile(piped)) << "the outputs differ";
  return from_file;
}

struct SameClipCase {
  std::string name;  // the clip's file name
  std::string encoder;
  std::vector<std::string> make;
  bool convert;  // read with --to-yv12, against ffmpeg's -pix_fmt yuv420p
};

void PrintTo(const SameClipCase& c, std::ostream* os) { *os << c.name; }

class FramehostOnAVideoFile : public FfmpegClips,
                              public ::testing::WithParamInterface<SameClipCase> {};

TEST_P(FramehostOnAVideoFile, GivesWhatTheFileDecodedToY4mGives) {
  const SameClipCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip(c.name, c.make);
  const std::string decoded =
      DecodeToY4m(clip, c.convert ? std::vector<std::string>{"-pix_fmt", "yuv420p"}
                                  : std::vector<std::string>{});

  ExpectSameRunAsDecoded(
      c.convert ? std::vector<std::string>{clip, "--to-yv12"} : std::vector<std::string>{clip},
      decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FramehostOnAVideoFile,
    ::testing::Values(
        SameClipCase{"h264_interlaced.mkv", "libx264",
                     Args(kTestSource, {"-frames:v", "12", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                                        "-flags", "+ildct+ilme", "-x264opts", "tff=1"}),
                     false},
        // Many reference frames, held by the decoder long after they are
        // shown: the plugin paints copies of them.
        SameClipCase{"h264_16_references.mkv", "libx264",
                     Args(kInterlacedH264, {"-x264opts", "ref=16:bframes=8:b-pyramid=normal"}),
                     false},
        SameClipCase{"mpeg2_telecined.mpg", "mpeg2video", kTelecinedMpeg2, false},
        SameClipCase{"mpeg2_b_frames.mpg", "mpeg2video",
                     Args(kMpeg2, {"-bf", "2", "-g", "12", "-flags", "+ildct+ilme"}), false},
        SameClipCase{"mpeg2_telecined.ts", "mpeg2video", kTelecinedMpeg2, false},
        SameClipCase{"ffv1_715x299.mkv",
                     "ffv1",
                     {"-f", "lavfi", "-i", "testsrc2=size=720x300:rate=30", "-vf",
                      "scale=715:299,format=yuv420p", "-frames:v", "4", "-c:v", "ffv1"},
                     false},
        SameClipCase{
            "h264_10bit.mkv", "libx264",
            Args(kTestSource, {"-frames:v", "5", "-pix_fmt", "yuv420p10le", "-c:v", "libx264"}),
            true},
        // Full range in, the limited range of the converted frames out.
        SameClipCase{"mjpeg_full_range_422.avi", "mjpeg",
                     Args(kTestSource, {"-frames:v", "5", "-pix_fmt", "yuvj422p", "-c:v", "mjpeg"}),
                     true}),
    [](const ::testing::TestParamInfo<SameClipCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

struct PaintedCase {
  std::string name;  // the clip's file name
  std::string encoder;
  std::vector<std::string> make;
};

void PrintTo(const PaintedCase& c, std::ostream* os) { *os << c.name; }

class FramehostPainting : public FfmpegClips, public ::testing::WithParamInterface<PaintedCase> {};

// The decoder decodes into the host's frames, and a frame it still holds
// as a reference is shared: the plugin paints a copy. So the frames written
// with show=true are those written without it but for the samples painted
// white; a painted reference would change the frames predicted from it.
TEST_P(FramehostPainting, LeavesEverySampleButThePaintedOnes) {
  const PaintedCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip(c.name, c.make);
  const ProcessResult painting = Framehost({clip, "--quiet", "show=true", "-o", Path("shown.y4m")});
  const ProcessResult plain = Framehost({clip, "--quiet", "-o", Path("plain.y4m")});
  ASSERT_EQ(painting.exit_status, 0) << painting.err;
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  const std::string shown = ReadFile(Path("shown.y4m"));
  const std::string unpainted = ReadFile(Path("plain.y4m"));
  ASSERT_EQ(shown.size(), unpainted.size());
  const std::size_t header_end = unpainted.find('\n') + 1;
  const media::StreamFormat format =
      media::ParseY4mHeader(unpainted.substr(0, header_end - 1), "plain.y4m").format;
  const std::size_t frame_line = std::string("FRAME\n").size();
  const std::size_t luma = static_cast<std::size_t>(format.PlaneWidth(0)) * format.height;
  const std::size_t frame = frame_line + static_cast<std::size_t>(format.FrameBytes());
  std::size_t painted = 0;
  for (std::size_t at = header_end; at < shown.size(); ++at) {
    if (shown[at] == unpainted[at]) continue;
    const std::size_t in_frame = (at - header_end) % frame;
    ASSERT_TRUE(in_frame >= frame_line && in_frame < frame_line + luma && shown[at] == '\xff')
        << "frame " << (at - header_end) / frame << ", byte " << in_frame << " differs";
    ++painted;
  }
  EXPECT_GT(painted, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FramehostPainting,
    ::testing::Values(PaintedCase{"h264_16_references.mkv", "libx264",
                                  Args(kInterlacedH264,
                                       {"-x264opts", "ref=16:bframes=8:b-pyramid=normal"})},
                      PaintedCase{"mpeg2_b_frames.mpg", "mpeg2video",
                                  Args(kMpeg2, {"-bf", "2", "-g", "12", "-flags", "+ildct+ilme"})}),
    [](const ::testing::TestParamInfo<PaintedCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

// A capture that begins in the middle of a group of pictures, as one cut at
// any packet boundary does: the frames before the first that decodes are
// skipped, as the ffmpeg program skips them, and that is no damage.
struct CutCase {
  std::string name;  // the clip's file name
  std::string encoder;
  std::vector<std::string> make;
  std::size_t block;  // the bytes cut off, in blocks of this size
  std::size_t blocks;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class FramehostOnACutCapture : public FfmpegClips, public ::testing::WithParamInterface<CutCase> {};

TEST_P(FramehostOnACutCapture, StartsAtTheFirstFrameThatDecodes) {
  const CutCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string whole = ReadFile(MakeClip("whole_" + c.name, c.make));
  const std::string cut = Path(c.name);
  WriteFile(cut, whole.substr(c.block * c.blocks));
  const std::string decoded = DecodeToY4m(cut);

  const ProcessResult from_file = ExpectSameRunAsDecoded({cut}, decoded);
  // The decoder's complaints about the frames it dropped are no news...
  EXPECT_EQ(from_file.err.find(" @ 0x"), std::string::npos) << from_file.err;

  // ...unless asked for, and then one line says how many were skipped.
  const ProcessResult verbose = Framehost({cut, "--verbose", "--quiet"});
  EXPECT_EQ(verbose.exit_status, 0) << verbose.err;
  const std::string told =
      " leading packets skipped: the video begins in the middle of a group of "
      "pictures, and frame 0 is the first frame that decodes\n";
  EXPECT_NE(verbose.err.find(told), std::string::npos) << verbose.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FramehostOnACutCapture,
    ::testing::Values(
        // Open groups of pictures with B-frames, coded interlaced, as
        // broadcast and DVD carry them; cut at a transport packet's boundary.
        CutCase{"mpeg2_open_gop.ts", "mpeg2video",
                Args(kMpeg2, {"-g", "15", "-bf", "2", "-flags", "+ildct+ilme", "-top", "1"}), 188,
                101},
        CutCase{"h264_open_gop.ts", "libx264",
                Args(kInterlacedH264, {"-g", "12", "-bf", "3", "-x264opts", "open-gop=1"}), 188,
                230},
        // A DVD's program stream cut at a sector's boundary.
        CutCase{"mpeg2_open_gop.vob",
                "mpeg2video",
                {"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=30000/1001", "-frames:v", "40",
                 "-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-flags", "+ildct+ilme", "-top", "1",
                 "-f", "vob"},
                2048,
                17}),
    [](const ::testing::TestParamInfo<CutCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

class FramehostOnADamagedFile : public FfmpegClips {
 protected:
  // MPEG-2 in a transport stream of which three packets of the video, in
  // the middle of the file, are overwritten after their 4-byte headers: a
  // capture with a few damaged packets, which the decoder conceals.
  std::string MakeDamagedTs() {
    std::string bytes = ReadFile(MakeClip("clean.ts", kMpeg2));
    for (const std::size_t packet : {300, 400, 500}) {
      const std::size_t at = packet * 188;
      EXPECT_EQ(bytes.at(at), '\x47');
      // The first video stream's packet identifier, 0x100.
      EXPECT_EQ(((bytes.at(at + 1) & 0x1f) << 8 | (bytes.at(at + 2) & 0xff)), 0x100) << packet;
      for (std::size_t i = at + 4; i < at + 188; ++i) bytes[i] = static_cast<char>(i * 151);
    }
    const std::string damaged = Path("damaged.ts");
    WriteFile(damaged, bytes);
    return damaged;
  }
};

// The frames of the CSV's rows whose last column, decode_error, is 1.
std::vector<std::int64_t> FramesMarkedInCsv(const std::string& csv) {
  std::vector<std::int64_t> marked;
  std::istringstream rows(csv);
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row.substr(row.rfind(',') + 1), "decode_error");
  while (std::getline(rows, row)) {
    if (row.back() == '1') marked.push_back(std::stoll(row));
  }
  return marked;
}

// A damaged file is analysed as the decoder gives it, as ffmpeg decodes it
// to y4m: every output is written, the summary, the JSON and the CSV say
// where the errors fell, and the run succeeds.
TEST_F(FramehostOnADamagedFile, AnalysesWhatDecodesAndTellsWhereTheErrorsFell) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string damaged = MakeDamagedTs();
  const ProcessResult run =
      ExpectSameRunAsDecoded({damaged, "--stats", Path("stats")}, DecodeToY4m(damaged));

  const nlohmann::json errors =
      nlohmann::json::parse(ReadFile(Path("stats.json"))).at("decode_errors");
  EXPECT_GT(errors.at("frames_lost").get<int>() + errors.at("frames_damaged").get<int>(), 0)
      << errors;
  std::vector<std::int64_t> listed;
  std::string places;
  for (const nlohmann::json& span : errors.at("frames")) {
    const std::int64_t first = span.at("first");
    const std::int64_t last = span.at("last");
    for (std::int64_t f = first; f <= last; ++f) listed.push_back(f);
    if (!places.empty()) places += ", ";
    places += std::to_string(first);
    if (last != first) places.append("-").append(std::to_string(last));
  }
  ASSERT_FALSE(listed.empty()) << errors;
  EXPECT_GT(listed.front(), 0) << "the damage lies mid-file";
  // The decoder concealed the damage in the frames it names. What FFmpeg
  // logged of it, from a thread decoding ahead, is its word on those
  // frames, not another error in the file nor one of the frames before.
  EXPECT_EQ(errors.at("file_errors"), 0) << errors;
  EXPECT_EQ(static_cast<std::int64_t>(listed.size()), errors.at("frames_damaged").get<int>())
      << errors;
  EXPECT_EQ(FramesMarkedInCsv(ReadFile(Path("stats.csv"))), listed);
  const std::string summary = run.err.substr(run.err.find("framehost: " + damaged + ": 40 frames"));
  EXPECT_NE(summary.find(" frames decoded with errors"), std::string::npos) << summary;
  EXPECT_NE(summary.find(", at frames " + places + "\n"), std::string::npos) << summary;
}

// With --strict, a damaged file fails as a whole and writes no output,
// whether it was cut short, scrambled in the middle, or lost packets.
TEST_F(FramehostOnADamagedFile, FailsWhenStrict) {
  if (const std::string why = MissingEncoder("libx264") + MissingEncoder("mpeg2video");
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::string bytes = ReadFile(MakeClip("clean.mkv", kInterlacedH264));
  const std::string cut = Path("cut.mkv");
  WriteFile(cut, bytes.substr(0, bytes.size() / 2));
  std::string scrambled = bytes;
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i) {
    scrambled[i] = static_cast<char>(i * 151);
  }
  const std::string corrupted = Path("corrupted.mkv");
  WriteFile(corrupted, scrambled);

  for (const std::string& damaged : {cut, corrupted, MakeDamagedTs()}) {
    const ProcessResult lenient = Framehost({damaged, "th=-1", "--quiet", "-o", Path("out.y4m")});
    EXPECT_EQ(lenient.exit_status, 0) << lenient.err;
    const ProcessResult strict =
        Framehost({damaged, "th=-1", "--strict", "-o", Path("strict.y4m")});
    EXPECT_EQ(strict.signal, 0) << damaged;
    EXPECT_EQ(strict.exit_status, 1) << damaged;
    const std::string last_line =
        strict.err.substr(strict.err.rfind('\n', strict.err.size() - 2) + 1);
    EXPECT_EQ(last_line.rfind("framehost: " + damaged + ": ", 0), 0u) << strict.err;
    EXPECT_NE(last_line.find(", at frame"), std::string::npos) << last_line;
    EXPECT_NE(last_line.find("; the analysis is incomplete, and no output was written\n"),
              std::string::npos)
        << last_line;
    EXPECT_FALSE(std::filesystem::exists(Path("strict.y4m"))) << damaged;
  }
}

// Streams that change on the way.
class FramehostOnAChangingStream : public FfmpegClips {};

// Files joined end to end whose frame size changes: the run stops at the
// first frame of the new size, and writes nothing.
TEST_F(FramehostOnAChangingStream, StopsWhereTheFrameSizeChanges) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string first = MakeClip("first.ts", {"-f", "lavfi", "-i", "testsrc2=size=320x240",
                                                  "-frames:v", "30", "-c:v", "mpeg2video"});
  const std::string second = MakeClip("second.ts", {"-f", "lavfi", "-i", "testsrc2=size=352x288",
                                                    "-frames:v", "30", "-c:v", "mpeg2video"});
  const std::string joined = Path("joined.ts");
  WriteFile(joined, ReadFile(first) + ReadFile(second));
  const ProcessResult run =
      Framehost({joined, "th=-1", "-o", Path("out.y4m"), "--stats", Path("stats")});
  EXPECT_EQ(run.exit_status, 1);
  const std::string last_line = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  // The frame before the join is lost to the decoder, as ffmpeg loses it.
  EXPECT_EQ(last_line, "framehost: " + joined +
                           ": frame 29: the frame size changes from 320x240 to 352x288; framehost "
                           "reads frames of one size (split the file where the size changes)\n");
  EXPECT_EQ(ReportLines(run.err).find("frame=29 "), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.y4m")));
  EXPECT_FALSE(std::filesystem::exists(Path("stats.json")));
}

// A filter that fails mid-file ends the run at that frame, while the
// decoder works ahead of it: the failure's one line, the frames before it
// reported, none after, no output; and the run ends, its decoding thread
// with it.
class FramehostMidFile : public FfmpegClips {};

TEST_F(FramehostMidFile, EndsWhereTheFilterFails) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip("clip.mpg", kMpeg2);
  const ProcessResult run = Framehost(
      {clip, "--plugin", TEST_FILTERS_PATH, "--function", "Empty", "n=7", "-o", Path("out.y4m")});
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 1);
  const std::string last_line = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  EXPECT_EQ(last_line, "framehost: " + clip + ": frame 7: Empty returned no frame\n") << run.err;
  EXPECT_FALSE(std::filesystem::exists(Path("out.y4m")));
}

// Frames whose times vary: forty frames over two seconds, of which the
// file states a rate of 25 or, where it counts them, 20. The summary tells
// the frames' own average; a y4m copy, whose header was written before the
// times were known, must keep time or is refused.
TEST_F(FramehostOnAChangingStream, TellsTheAverageOfAVaryingRate) {
  if (const std::string why = MissingEncoder("libx264"); !why.empty()) GTEST_SKIP() << why;
  const std::string told =
      "the frame rate varied: 40 frames over 2.000 s, an average of 20.000 a second";
  for (const std::string name : {"varying.mkv", "varying.ts", "varying.mp4"}) {
    const std::string clip =
        MakeClip(name, {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "40",
                        "-vf", "setpts=N/25/TB+gte(N\\,20)*0.4/TB", "-fps_mode", "passthrough",
                        "-c:v", "libx264", "-bf", "0"});
    const ProcessResult analysed = Framehost({clip});
    EXPECT_EQ(analysed.exit_status, 0) << analysed.err;
    EXPECT_NE(analysed.err.find("40 frames processed, 0 reported (by cycle position 0:0 1:0 2:0 "
                                "3:0 4:0); " +
                                told + "\n"),
              std::string::npos)
        << analysed.err;

    const std::string out = Path(name + ".y4m");
    const ProcessResult copied = Framehost({clip, "--quiet", "-o", out});
    if (name == "varying.mp4") {
      // MP4 counts its frames, so the rate it states is their average.
      EXPECT_EQ(copied.exit_status, 0) << copied.err;
      EXPECT_EQ(ReadFile(out).substr(0, 25), "YUV4MPEG2 W64 H48 F20:1 I");
    } else {
      EXPECT_EQ(copied.exit_status, 1);
      EXPECT_EQ(copied.err, "framehost: " + out + ": " + told +
                                ", but the y4m header says 25:1, so the copy would not keep time; "
                                "make the rate constant first (as ffmpeg -fps_mode cfr does) and "
                                "read that\n");
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

// Film with pulldown flags in a raw H.264 stream, which has no timestamps:
// its 96 coded frames, the frames framehost writes, last what their fields
// say (three, two, three, two), 4.004 s at 24000/1001, where the probe
// states a rate of its own guess (30000/1001 or more). The summary tells
// their rate, and a y4m copy at the stated rate, which would play too fast,
// is refused.
TEST_F(FramehostOnAChangingStream, KeepsTheRateOfFramesWithoutTimestamps) {
  if (const std::string why = MissingX264(); !why.empty()) GTEST_SKIP() << why;
  const std::string film =
      MakeClip("film.y4m", {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24000/1001", "-frames:v",
                            "96", "-pix_fmt", "yuv420p", "-f", "yuv4mpegpipe"});
  const std::string raw =
      MakeClipWithX264("pulldown.264", {"--pulldown", "32", "--fps", "24000/1001"}, film);
  const std::string told =
      "the frame rate varied: 96 frames over 4.004 s, an average of 23.976 a second";
  const ProcessResult analysed = Framehost({raw});
  EXPECT_EQ(analysed.exit_status, 0) << analysed.err;
  EXPECT_NE(analysed.err.find("96 frames processed, 0 reported (by cycle position 0:0 1:0 2:0 "
                              "3:0 4:0); " +
                              told + "\n"),
            std::string::npos)
      << analysed.err;

  const std::string out = Path("pulldown.y4m");
  const ProcessResult copied = Framehost({raw, "--quiet", "-o", out});
  EXPECT_EQ(copied.exit_status, 1);
  const std::string lead = "framehost: " + out + ": " + told + ", but the y4m header says ";
  const std::string end =
      ", so the copy would not keep time; make the rate constant first (as ffmpeg -fps_mode cfr "
      "does) and read that\n";
  EXPECT_EQ(copied.err.substr(0, lead.size()), lead) << copied.err;
  EXPECT_TRUE(copied.err.ends_with(end)) << copied.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

class FramehostRefuses : public FfmpegClips {};

TEST_F(FramehostRefuses, WhatItCannotReadAsAsked) {
  if (const std::string why = MissingEncoder("ffv1"); !why.empty()) GTEST_SKIP() << why;
  const UnreadableClips clips = MakeUnreadableClips();
  const std::string& with_audio = clips.yuv422_with_audio;
  const std::string& audio_only = clips.audio_only;
  const std::string& not_media = clips.not_media;
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{with_audio},
       with_audio + ": pixel format yuv422p is not 8-bit 4:2:0 (yuv420p); add --to-yv12 to "
                    "convert it with libswscale"},
      {{with_audio, "--stream", "5"},
       with_audio + ": there is no stream 5: the file has 2 (numbered from 0)"},
      {{audio_only}, audio_only + ": no video stream"},
      {{not_media}, not_media + ": Invalid data found when processing input"},
      // FFmpeg's chatter while it probes is kept; its reason ends the line.
      {{clips.not_media_named_mkv},
       clips.not_media_named_mkv +
           ": Invalid data found when processing input (EBML header parsing failed)"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Framehost(c.args);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "framehost: " + c.message + "\n");
  }
  // With --verbose, FFmpeg's lines come first.
  const ProcessResult verbose = Framehost({clips.not_media_named_mkv, "--verbose"});
  EXPECT_EQ(verbose.exit_status, 1);
  EXPECT_NE(verbose.err.find("] EBML header parsing failed\n"), std::string::npos) << verbose.err;
  EXPECT_NE(verbose.err.find("detected only with low score"), std::string::npos) << verbose.err;
  const ProcessResult converted = Framehost({with_audio, "--to-yv12", "--quiet"});
  EXPECT_EQ(converted.exit_status, 0) << converted.err;
}

// Cover art in a music file is a stream of one picture that libavformat
// counts as video: it is not the video of the file.
TEST_F(FramehostRefuses, CoverArtAsVideo) {
  const struct {
    std::string name;
    std::string audio_encoder;
  } music[] = {{"cover.mp3", "libmp3lame"}, {"cover.m4a", "aac"}};
  for (const auto& file : music) {
    if (const std::string why = MissingEncoder(file.audio_encoder) + MissingEncoder("mjpeg");
        !why.empty()) {
      GTEST_SKIP() << why;
    }
    const std::string path = MakeClip(file.name, {"-f",
                                                  "lavfi",
                                                  "-i",
                                                  "sine",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  "testsrc2=size=64x48",
                                                  "-map",
                                                  "0:a",
                                                  "-map",
                                                  "1:v",
                                                  "-frames:v",
                                                  "1",
                                                  "-t",
                                                  "0.5",
                                                  "-c:a",
                                                  file.audio_encoder,
                                                  "-c:v",
                                                  "mjpeg",
                                                  "-disposition:v:0",
                                                  "attached_pic"});
    const ProcessResult best = Framehost({path, "--to-yv12"});
    EXPECT_EQ(best.exit_status, 1);
    EXPECT_EQ(best.err, "framehost: " + path + ": no video stream\n");
    const ProcessResult chosen = Framehost({path, "--to-yv12", "--stream", "1"});
    EXPECT_EQ(chosen.exit_status, 1);
    EXPECT_EQ(chosen.err,
              "framehost: " + path + ": stream 1 is an attached picture (cover art), not video\n");
  }
  // Beside video, the video is read.
  if (const std::string why = MissingEncoder("libx264"); !why.empty()) GTEST_SKIP() << why;
  const std::string both = MakeClip("both.mp4", {"-f",
                                                 "lavfi",
                                                 "-i",
                                                 "testsrc2=size=96x64:rate=25",
                                                 "-i",
                                                 Path("cover.m4a"),
                                                 "-map",
                                                 "1:v",
                                                 "-map",
                                                 "0:v",
                                                 "-t",
                                                 "0.4",
                                                 "-c:v:0",
                                                 "copy",
                                                 "-c:v:1",
                                                 "libx264",
                                                 "-disposition:v:0",
                                                 "attached_pic",
                                                 "-disposition:v:1",
                                                 "default"});
  const ProcessResult run = Framehost({both});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find(": 10 frames processed"), std::string::npos) << run.err;
}

// Somebody who opens what a playlist names: a server on the loopback
// address that counts the connections made to it, and a FIFO that counts
// the times it was opened for reading (an open waits for a writer, which
// this gives it). Both stop when the object ends.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& fifo) : fifo_(fifo) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "cannot listen on the loopback address";
    }
    port_ = ntohs(address.sin_port);
    EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    watcher_ = std::thread([this] { Watch(); });
  }
  ~OpenWatch() {
    stop_ = true;
    watcher_.join();
    close(listener_);
  }

  int port() const { return port_; }
  int connections() const { return connections_; }
  int fifo_opens() const { return fifo_opens_; }

 private:
  void Watch() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 10) > 0) {
        const int connection = accept(listener_, nullptr, nullptr);
        if (connection >= 0) {
          ++connections_;
          close(connection);
        }
      }
      // Opening for writing without waiting succeeds only while a reader
      // has the FIFO open, or waits in its open.
      const int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ++fifo_opens_;
        close(fd);
      }
    }
  }

  std::string fifo_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> fifo_opens_{0};
  std::thread watcher_;
};

// A playlist names files and URLs that libavformat would open for it:
// framehost opens none, and refuses the playlist in one line.
TEST_F(FramehostRefuses, ToOpenWhatAFileNames) {
  const OpenWatch watch(Path("segment.ts"));
  const std::string url = "http://127.0.0.1:" + std::to_string(watch.port()) + "/segment.ts";
  const std::string http = Path("http.m3u8");
  const std::string local = Path("local.m3u8");
  const std::string concat = Path("list.ffconcat");
  const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:3.0,\n";
  WriteFile(http, playlist + url + "\n#EXT-X-ENDLIST\n");
  WriteFile(local, playlist + Path("segment.ts") + "\n#EXT-X-ENDLIST\n");
  WriteFile(concat, "ffconcat version 1.0\nfile segment.ts\n");
  const struct {
    std::string file;
    std::string message;  // empty where FFmpeg's own reason is told
  } cases[] = {
      {http, "it names another file or URL to read, '" + url +
                 "', as a playlist does; framehost reads only the file it is given, never one "
                 "that a file names"},
      {local, "it names another file or URL to read, '" + Path("segment.ts") +
                  "', as a playlist does; framehost reads only the file it is given, never one "
                  "that a file names"},
      {concat, ""},
  };
  for (const auto& c : cases) {
    const ProcessResult run = Framehost({c.file});
    EXPECT_EQ(run.exit_status, 1) << c.file;
    EXPECT_EQ(run.err.rfind("framehost: " + c.file + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (!c.message.empty()) {
      EXPECT_EQ(run.err, "framehost: " + c.file + ": " + c.message + "\n");
    }
  }
  EXPECT_EQ(watch.connections(), 0);
  EXPECT_EQ(watch.fifo_opens(), 0);
}

// Standard input may hold a video file as well as y4m.
TEST_F(FramehostRefuses, NothingOnStandardInputEither) {
  if (const std::string why = MissingEncoder("mpeg2video"); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip("telecined.ts", kTelecinedMpeg2);
  const ProcessResult run = RunProcess({FRAMEHOST_PATH, "-", "th=150"}, "", clip);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The woven frames of every cycle, and nothing else.
  EXPECT_NE(run.err.find("framehost: stdin: 15 frames processed, "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" 0:0 1:0 2:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" 4:0)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\r2 frame=12 "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vorlith::testing
