// The --ivtc script as ffmpeg runs it with README.md's command: the stream
// it reads in a file of two video streams, the times of its frames from
// every container the input comes in, and the rate and level the encoded
// result declares.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "film_segments.h"
#include "ivtc_recipe.h"
#include "lavfi_clips.h"
#include "run_process.h"

namespace vorlith::testing {
namespace {

using insight::CadenceKind;
using insight::CadenceSegment;
using insight::FieldOrder;

constexpr double kFrame = 1001.0 / 30000;

// README.md's command, after the input and the script.
const std::vector<std::string> kEncode = {"-map",           "[ivtc]",   "-fps_mode", "passthrough",
                                          "-enc_time_base", "1/120000", "-c:v",      "libx264",
                                          "-crf",           "18"};

class IvtcRecipeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = MissingFfmpegFeature(); !missing.empty()) {
      GTEST_SKIP() << "ffmpeg lacks " << missing;
    }
    char pattern[] = "/tmp/ivtc_recipe_run.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static std::string Shell(const std::string& command) {
    const ProcessResult run = RunProcess({"/bin/sh", "-c", command});
    EXPECT_EQ(run.exit_status, 0) << command << "\n" << run.err;
    return run.out;
  }

  // Runs the script on `input` with README.md's command into `result`;
  // ffmpeg's standard error.
  static std::string Fix(const std::string& input, const std::string& script,
                         const std::string& result) {
    std::vector<std::string> argv = {
        "/usr/bin/env",           "ffmpeg", "-v", "warning", "-nostdin", "-y", "-i", input,
        "-filter_complex_script", script};
    argv.insert(argv.end(), kEncode.begin(), kEncode.end());
    argv.push_back(result);
    const ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return run.err;
  }

  std::string WriteScript(const std::vector<CadenceSegment>& segments,
                          insight::FrameRate rate = {30000, 1001}) const {
    insight::IvtcSettings settings;
    settings.stream_rate = rate;
    const std::string path = Path("fix.ivtc");
    std::ofstream out(path);
    insight::WriteIvtcScript(out, segments, settings);
    return path;
  }

  // ffprobe's ENTRIES of the first video stream of `file`, as key=value lines.
  static std::string Probe(const std::string& file, const std::string& entries) {
    return Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=" +
                 entries + " -of default=nw=1 '" + file + "'");
  }

  static std::vector<double> FrameTimes(const std::string& file) {
    std::istringstream lines(
        Shell("ffprobe -v error -select_streams v:0 -show_entries "
              "frame=best_effort_timestamp_time -of csv=p=0 '" +
              file + "'"));
    std::vector<double> times;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) times.push_back(std::stod(line));
    }
    return times;
  }

  std::string dir_;
};

// Each frame of `file` (of the stream ARGS, given before it, make of it)
// as ffmpeg's framemd5 muxer gives it: its time and its picture's hash.
struct HashedFrame {
  std::int64_t pts = 0;
  std::string hash;
};

std::vector<HashedFrame> HashedFrames(const std::vector<std::string>& args,
                                      const std::string& file) {
  std::vector<std::string> argv = {"/usr/bin/env", "ffmpeg", "-v", "error", "-nostdin", "-i", file};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"-f", "framemd5", "-"});
  const ProcessResult run = RunProcess(argv);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<HashedFrame> frames;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string stream, dts, pts, duration, size, hash;
    std::getline(fields, stream, ',');
    std::getline(fields, dts, ',');
    std::getline(fields, pts, ',');
    std::getline(fields, duration, ',');
    std::getline(fields, size, ',');
    fields >> hash;
    frames.push_back({std::stoll(pts), hash});
  }
  return frames;
}

// Pieces of 16 frames, telecined, field-interleaved and progressive in turn,
// and the segments they are.
void TwentyFivePieces(std::vector<ClipPiece>& pieces, std::vector<CadenceSegment>& segments) {
  for (int k = 0; k < 25; ++k) {
    const std::int64_t first = 16 * k;
    switch (k % 3) {
      case 0:
        pieces.push_back({Weave::kTelecine, "testsrc2", 16});
        // Each telecined piece weaves its own frames 2 and 3.
        segments.push_back({first, first + 15, CadenceKind::kTelecine, ThreeTwoAt((first + 2) % 5),
                            FieldOrder::kTopFirst});
        break;
      case 1:
        pieces.push_back({Weave::kInterlaced, "mandelbrot", 16});
        segments.push_back(
            {first, first + 15, CadenceKind::kInterlaced, {}, FieldOrder::kTopFirst});
        break;
      default:
        pieces.push_back({Weave::kProgressive, "testsrc2", 16});
        segments.push_back({first, first + 15, CadenceKind::kProgressive});
    }
  }
}

// Every segment's frames start where the segment starts in the input and
// step evenly over its time, whatever time base the container gives the
// input (y4m and AVI count time in frames, MOV in 1/30000 s, Matroska in
// milliseconds): nothing drifts over 25 segments, and the result lasts as
// long as the input.
TEST_F(IvtcRecipeRun, TimesHoldInEveryContainer) {
  std::vector<ClipPiece> pieces;
  std::vector<CadenceSegment> segments;
  TwentyFivePieces(pieces, segments);
  const std::string clip = Path("clip.y4m");
  Shell(JoinedClipCommand(pieces, "320x240") + " > '" + clip + "'");
  const std::string script = WriteScript(segments);

  std::vector<double> expected;
  for (const CadenceSegment& segment : segments) {
    const std::int64_t frames = insight::IvtcFrames(segment, insight::InterlacedRate::kField);
    const double step = double(segment.last - segment.first + 1) / double(frames);
    for (std::int64_t k = 0; k < frames; ++k)
      expected.push_back((segment.first + k * step) * kFrame);
  }
  const struct {
    const char* container;
    std::vector<std::string> codec;
  } copies[] = {
      {"y4m", {}}, {"avi", {"-c:v", "ffv1"}}, {"mkv", {"-c:v", "ffv1"}}, {"mov", {"-c:v", "ffv1"}}};
  for (const auto& copy : copies) {
    std::string input = clip;
    if (copy.container != std::string("y4m")) {
      input = Path(std::string("clip.") + copy.container);
      std::vector<std::string> argv = {"/usr/bin/env", "ffmpeg", "-v", "error",
                                       "-nostdin",     "-y",     "-i", clip};
      argv.insert(argv.end(), copy.codec.begin(), copy.codec.end());
      argv.push_back(input);
      ASSERT_EQ(RunProcess(argv).exit_status, 0) << copy.container;
    }
    const std::string result = Path(std::string("fixed_from_") + copy.container + ".mkv");
    Fix(input, script, result);
    const std::vector<double> times = FrameTimes(result);
    ASSERT_EQ(times.size(), expected.size()) << copy.container;
    double worst = 0;
    for (std::size_t k = 0; k < times.size(); ++k) {
      worst = std::max(worst, std::fabs(times[k] - expected[k]));
    }
    // Matroska keeps milliseconds.
    EXPECT_LE(worst, 0.001) << copy.container;
    const double lasts = times.back() - times.front() + (times.back() - times[times.size() - 2]);
    EXPECT_NEAR(lasts, 400 * kFrame, kFrame) << copy.container;
  }
}

// The result declares the highest rate of its frames (Matroska keeps a
// frame's time in whole nanoseconds), and x264 gives it the level of its
// picture size at that rate: 720x480 film at 24000/1001 is level 3.0; with
// woven video made a frame a field, at 60000/1001, 3.1.
TEST_F(IvtcRecipeRun, DeclaresTheHighestRateAndItsLevel) {
  const struct {
    const char* name;
    std::vector<ClipPiece> pieces;
    std::vector<CadenceSegment> segments;
    double rate;
    std::string level;
  } cases[] = {
      {"film",
       {{Weave::kTelecine, "testsrc2", 60}},
       {{0, 59, CadenceKind::kTelecine, ThreeTwoAt(2), FieldOrder::kTopFirst}},
       24000.0 / 1001,
       "30"},
      {"film and video",
       {{Weave::kTelecine, "testsrc2", 30},
        {Weave::kInterlaced, "mandelbrot", 20},
        {Weave::kProgressive, "testsrc2", 20}},
       {{0, 29, CadenceKind::kTelecine, ThreeTwoAt(2), FieldOrder::kTopFirst},
        {30, 49, CadenceKind::kInterlaced, {}, FieldOrder::kTopFirst},
        {50, 69, CadenceKind::kProgressive}},
       60000.0 / 1001,
       "31"},
  };
  for (const auto& c : cases) {
    const std::string clip = Path("clip.y4m");
    Shell(JoinedClipCommand(c.pieces, "720x480") + " > '" + clip + "'");
    const std::string result = Path("fixed.mkv");
    const std::string warnings = Fix(clip, WriteScript(c.segments), result);
    EXPECT_EQ(warnings.find("level limit"), std::string::npos) << c.name << "\n" << warnings;
    EXPECT_EQ(Probe(result, "level"), "level=" + c.level + "\n") << c.name;
    long long numerator = 0, denominator = 0;
    ASSERT_EQ(std::sscanf(Probe(result, "avg_frame_rate").c_str(), "avg_frame_rate=%lld/%lld",
                          &numerator, &denominator),
              2)
        << c.name;
    EXPECT_NEAR(double(numerator) / double(denominator), c.rate, 0.01) << c.name;
  }
}

// A Matroska file whose first video stream is 320x240 progressive video and
// whose default one is 720x480 telecined film: the script reads the stream
// framehost read, the default one or the one --stream names.
TEST_F(IvtcRecipeRun, ReadsTheStreamFramehostRead) {
  const std::string file = Path("two_streams.mkv");
  Shell(
      "ffmpeg -v error -nostdin -f lavfi -i testsrc2=size=320x240:rate=30000/1001 -f lavfi -i "
      "'testsrc2=size=720x480:rate=24000/1001,telecine' -frames:v 96 -map 0:v -map 1:v "
      "-c:v ffv1 -disposition:v:0 0 -disposition:v:1 default '" +
      file + "'");
  const struct {
    std::vector<std::string> stream;
    std::string read;
  } cases[] = {
      {{}, "width=720\nheight=480\nnb_read_frames=76\n"},
      {{"--stream", "1"}, "width=720\nheight=480\nnb_read_frames=76\n"},
      {{"--stream", "0"}, "width=320\nheight=240\nnb_read_frames=96\n"},
  };
  for (const auto& c : cases) {
    const std::string script = Path("fix.ivtc");
    std::vector<std::string> argv = {FRAMEHOST_PATH, file, "--quiet", "--ivtc", script};
    argv.insert(argv.end(), c.stream.begin(), c.stream.end());
    const ProcessResult framehost = RunProcess(argv);
    ASSERT_EQ(framehost.exit_status, 0) << framehost.err;
    const std::string result = Path("fixed.mkv");
    Fix(file, script, result);
    EXPECT_EQ(Probe(result, "width,height,nb_read_frames"), c.read)
        << (c.stream.empty() ? "default stream" : c.stream[1]);
  }
}

// Film telecined by ffmpeg in 2:3:3:2 at 30000/1001 and in the European
// pulldown (eleven pictures for two fields, one for three) at 25 frames a
// second, each a segment of that film from its first frame: the fix gives
// back every picture of the film once, in order and bit for bit (the fields
// it matches are the source's), at the film's rate, evenly spaced.
TEST_F(IvtcRecipeRun, GivesBackEveryPictureOfEachPattern) {
  const struct {
    const char* pattern;
    const char* telecine;  // ffmpeg's pattern
    insight::FrameRate film_rate, stream_rate;
    int pictures;
    std::int64_t frames, tick;  // the telecined frames; a picture's time in 1/120000 s
  } cases[] = {
      {"2:3:3:2", "2332", {24000, 1001}, {30000, 1001}, 48, 60, 5005},
      {"2:2:2:2:2:2:2:2:2:2:2:3", "222222222223", {24, 1}, {25, 1}, 48, 50, 5000},
  };
  for (const auto& c : cases) {
    const std::string source = Path("source.y4m");
    const std::string telecined = Path("telecined.y4m");
    Shell("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=" +
          insight::FrameRateText(c.film_rate) + " -frames:v " + std::to_string(c.pictures) +
          " -pix_fmt yuv420p '" + source + "'");
    Shell("ffmpeg -v error -nostdin -y -i '" + source +
          "' -vf telecine=first_field=top:pattern=" + c.telecine + " '" + telecined + "'");
    const std::vector<HashedFrame> pictures = HashedFrames({}, source);
    ASSERT_EQ(pictures.size(), std::size_t(c.pictures)) << c.pattern;
    ASSERT_EQ(HashedFrames({}, telecined).size(), std::size_t(c.frames)) << c.pattern;

    const insight::FilmPlacement film{insight::FilmPatternIndex(c.pattern), 0};
    const std::string script = WriteScript(
        {{0, c.frames - 1, CadenceKind::kTelecine, film, FieldOrder::kTopFirst}}, c.stream_rate);
    const std::vector<HashedFrame> fixed =
        HashedFrames({"-filter_complex_script", script, "-map", "[ivtc]", "-fps_mode",
                      "passthrough", "-enc_time_base", "1/120000"},
                     telecined);
    ASSERT_EQ(fixed.size(), pictures.size()) << c.pattern;
    for (std::size_t k = 0; k < fixed.size(); ++k) {
      EXPECT_EQ(fixed[k].hash, pictures[k].hash) << c.pattern << ", picture " << k;
      EXPECT_EQ(fixed[k].pts, std::int64_t(k) * c.tick) << c.pattern << ", picture " << k;
    }
  }
}

}  // namespace
}  // namespace vorlith::testing
