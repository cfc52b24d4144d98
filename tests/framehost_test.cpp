// framehost end to end, through the built programs: the example clip, output
// that equals the input when nothing combs, standard input and output,
// malformed input and usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framehost_fixture.h"
#include "run_process.h"

namespace vorlith::testing {
namespace {

TEST_F(Framehost, ExampleClipReportsAndMarksTwoAdjacentCyclePositions) {
  const std::string clip = ExampleClip(30);
  const ProcessResult run = Framehost_({clip, "show=true", "-o", Path("marked.y4m")});
  ASSERT_EQ(run.exit_status, 0) << run.err;

  std::vector<int> reported;
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_FALSE(lines.empty());
  ASSERT_GE(lines.size(), 2u);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    int position = 0, frame = 0, blocks = 0;
    ASSERT_EQ(
        std::sscanf(lines[i].c_str(), "\r%d frame=%d --- Blocks=%d", &position, &frame, &blocks), 3)
        << lines[i];
    EXPECT_EQ(position, frame % 5);
    EXPECT_TRUE(position == 2 || position == 3) << lines[i];
    EXPECT_GT(blocks, 80);
    reported.push_back(frame);
  }
  // The summary, and the one segment it finds.
  EXPECT_EQ(lines[lines.size() - 2], "framehost: " + clip +
                                         ": 30 frames processed, 12 reported (by cycle position "
                                         "0:0 1:0 2:6 3:6 4:0)");
  EXPECT_EQ(lines.back(),
            "  frames 0-29: telecine 3:2, woven at cycle positions 2 and 3, top field first");

  // Exactly the reported frames are marked; the rest pass unchanged.
  const SplitStream in = Split(ReadFile(clip));
  const SplitStream out = Split(ReadFile(Path("marked.y4m")));
  EXPECT_EQ(out.header, in.header);
  ASSERT_EQ(out.frames.size(), in.frames.size());
  std::vector<int> changed;
  for (std::size_t f = 0; f < in.frames.size(); ++f) {
    if (out.frames[f] != in.frames[f]) changed.push_back(static_cast<int>(f));
  }
  EXPECT_EQ(changed, reported);
}

// The evidence is measured on the way to the plugin and changes nothing of
// what it returns or reports; without it, the segments rest on the report
// lines alone and the field order on the clip's header (top field first).
TEST_F(Framehost, TheEvidenceChangesNoFrameNorReport) {
  const std::string clip = ExampleClip(20);
  const ProcessResult measured = Framehost_({clip, "show=true", "-o", Path("a.y4m")});
  const ProcessResult plain = Framehost_({clip, "--no-evidence", "show=true", "-o", Path("b.y4m")});
  ASSERT_EQ(measured.exit_status, 0) << measured.err;
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_TRUE(ReadFile(Path("a.y4m")) == ReadFile(Path("b.y4m")));
  const std::vector<std::string> lines = Lines(measured.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "  frames 0-19: telecine 3:2, woven at cycle positions 2 and 3, top field first");
  EXPECT_EQ(Lines(plain.err), lines);
}

TEST_F(Framehost, OutputEqualsInputWhenNothingCombs) {
  const std::string clip = Path("progressive.y4m");
  // An unknown rate and a tag of some other writer pass through as they are.
  std::string stream = ProgressiveStream(101, 67, 7);
  stream.replace(stream.find("F25:1"), 5, "F0:0 Q7");
  WriteFile(clip, stream);
  const ProcessResult run = Framehost_({clip, "show=TRUE", "th=-1", "-o", Path("out.y4m")});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(Path("out.y4m")), ReadFile(clip));
  // th=-1 reports every frame, each with no combed block.
  EXPECT_EQ(Lines(run.err).front(), "\r0 frame=0 --- Blocks=0");
}

TEST_F(Framehost, ReadsStandardInputAndWritesStandardOutput) {
  const std::string clip = ExampleClip(10);
  const ProcessResult to_file = Framehost_({"--quiet", clip, "show=true", "-o", Path("a.y4m")});
  const ProcessResult piped = Framehost_({"--quiet", "-", "show=true", "-o", "-"}, clip);
  ASSERT_EQ(piped.exit_status, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadFile(Path("a.y4m")));
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(to_file.err, "");
}

// --quiet hides the report lines with the rest, but not an error;
// --reports writes them as the plugin sent them, only once the run has
// succeeded, whether the run is quiet or not.
TEST_F(Framehost, QuietHidesTheReportLinesWhichReportsWrites) {
  const std::string clip = ExampleClip(10);
  const ProcessResult shown = Framehost_({clip, "--reports", Path("shown.txt")});
  ASSERT_EQ(shown.exit_status, 0) << shown.err;
  const std::string report_lines =
      "\r2 frame=2 --- Blocks=444\n\r3 frame=3 --- Blocks=444\n"
      "\r2 frame=7 --- Blocks=444\n\r3 frame=8 --- Blocks=444\n";
  EXPECT_EQ(shown.err.substr(0, report_lines.size()), report_lines);
  EXPECT_EQ(ReadFile(Path("shown.txt")), report_lines);

  const ProcessResult quiet = Framehost_({"--quiet", clip, "--reports=" + Path("quiet.txt")});
  ASSERT_EQ(quiet.exit_status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(ReadFile(Path("quiet.txt")), report_lines);
  const ProcessResult to_stdout = Framehost_({"--quiet", clip, "--reports", "-"});
  EXPECT_EQ(to_stdout.err, "");
  EXPECT_EQ(to_stdout.out, report_lines);

  // Frames 0 and 1 are reported before frame 2 is found cut short.
  const std::string bytes = ReadFile(ExampleClip(3));
  WriteFile(Path("cut.y4m"), bytes.substr(0, bytes.size() - 1000));
  const ProcessResult failed =
      Framehost_({"--quiet", Path("cut.y4m"), "th=-1", "--reports", Path("cut.txt")});
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_EQ(failed.err, "framehost: " + Path("cut.y4m") +
                            ": frame 2 (counting from 0) is truncated: 1000 of its 518400 bytes "
                            "are missing\n");
  EXPECT_EQ(DirectoryNames(),
            (std::vector<std::string>{"cut.y4m", "example.y4m", "quiet.txt", "shown.txt"}));
}

// The frames before the fault are analysed, but a clip with a piece missing
// is no output to keep.
TEST_F(Framehost, ATruncatedLastFrameIsAnalysedUpToTheFaultAndWritesNothing) {
  const std::string clip = ExampleClip(3);
  const std::string bytes = ReadFile(clip);
  WriteFile(Path("cut.y4m"), bytes.substr(0, bytes.size() - 1000));
  const ProcessResult run = Framehost_({Path("cut.y4m"), "th=-1", "-o", Path("out.y4m")});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                "\r0 frame=0 --- Blocks=0", "\r1 frame=1 --- Blocks=0",
                "framehost: " + Path("cut.y4m") +
                    ": frame 2 (counting from 0) is truncated: 1000 of its 518400 bytes are "
                    "missing"}));
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"cut.y4m", "example.y4m"}));
}

struct FailureCase {
  const char* name;
  std::string input;  // the clip's bytes
  std::vector<std::string> args;
  int status;
  std::string message;  // found in standard error
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FramehostFailures : public Framehost, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FramehostFailures, ExitWithOneLineNamingTheProblem) {
  const FailureCase& c = GetParam();
  const std::string clip = Path("in.y4m");
  WriteFile(clip, c.input);
  std::vector<std::string> args{clip};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProcessResult run = Framehost_(args);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  if (c.status == 1) {
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    // The file at fault: the clip, unless the message names the plugin.
    if (c.message.find("plugin") == std::string::npos) {
      EXPECT_NE(run.err.find(clip), std::string::npos) << run.err;
    }
  }
}

const std::string kGood = ProgressiveStream(16, 16, 1);

INSTANTIATE_TEST_SUITE_P(
    Table, FramehostFailures,
    ::testing::Values(
        FailureCase{"empty", "", {}, 1, "empty"},
        FailureCase{"not_y4m", "GIF89a\x01\x00\x01\x00\n", {}, 1, "YUV4MPEG2"},
        FailureCase{
            "header_without_end", "YUV4MPEG2 W16 H16", {}, 1, "ends inside its header line"},
        FailureCase{"header_too_long",
                    "YUV4MPEG2 W16 H16 X" + std::string(5000, 'a') + "\n",
                    {},
                    1,
                    "4096"},
        FailureCase{"missing_width", "YUV4MPEG2 H16\n", {}, 1, "W"},
        FailureCase{"zero_height", "YUV4MPEG2 W16 H0\n", {}, 1, "H0"},
        FailureCase{"negative_width", "YUV4MPEG2 W-16 H16\n", {}, 1, "W-16"},
        FailureCase{"overflowing_width", "YUV4MPEG2 W99999999999999999999 H16\n", {}, 1, "width"},
        FailureCase{"too_large", "YUV4MPEG2 W16385 H16\n", {}, 1, "16384"},
        FailureCase{"bad_rate", "YUV4MPEG2 W16 H16 F25:0\n", {}, 1, "F25:0"},
        FailureCase{"bad_aspect", "YUV4MPEG2 W16 H16 Aone\n", {}, 1, "Aone"},
        FailureCase{"bad_interlacing", "YUV4MPEG2 W16 H16 Iq\n", {}, 1, "Iq"},
        FailureCase{"not_420", "YUV4MPEG2 W16 H16 C444\n", {}, 1, "C444"},
        FailureCase{
            "bad_frame_line", kGood.substr(0, kGood.find('\n') + 1) + "FRAMX\n", {}, 1, "frame 0"},
        FailureCase{"processor_without_integer_sse",
                    kGood,
                    {"--cpu-flags", "0"},
                    1,
                    "Vorlith: requires SSE"},
        FailureCase{"missing_plugin",
                    kGood,
                    {"--plugin", "/nonexistent/plugin.so"},
                    1,
                    "/nonexistent/plugin.so"},
        FailureCase{"unknown_argument",
                    kGood,
                    {"threshold=3"},
                    2,
                    "unknown argument threshold; Vorlith takes th=int, show=bool"},
        FailureCase{"wrong_type", kGood, {"show=1"}, 2, "show=1 is not a valid bool"},
        FailureCase{"unknown_function",
                    kGood,
                    {"--function", "Weave"},
                    2,
                    "registers no function named Weave"},
        FailureCase{"unknown_option", kGood, {"--fast"}, 2, "unknown option --fast"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// With ffmpeg on the machine (CI installs it): a clip that ffmpeg's telecine
// filter made shows its 3:2 cadence, read from a pipe, and ffmpeg reads back
// what framehost writes.
TEST_F(Framehost, WorksInAPipeWithFfmpeg) {
  if (RunProcess({"/bin/sh", "-c", "command -v ffmpeg && command -v ffprobe"}).exit_status != 0) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const std::string pipeline =
      "ffmpeg -v error -f lavfi -i testsrc2=size=720x480:rate=24000/1001 "
      "-vf telecine=first_field=top:pattern=23 -frames:v 50 -f yuv4mpegpipe - | " +
      std::string(FRAMEHOST_PATH) +
      " - th=150 show=true -o - | ffprobe -v error -count_frames -select_streams v:0 "
      "-show_entries stream=width,height,nb_read_frames -of csv=p=0 -";
  const ProcessResult run = RunProcess({"/bin/sh", "-c", pipeline});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "720,480,50\n");
  // Telecined frames comb by some 300 to 400 blocks, whole film frames by
  // under 100 (testsrc2's fine horizontal lines).
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "framehost: stdin: 50 frames processed, 20 reported (by cycle position 0:0 1:0 2:10 "
            "3:10 4:0)");
  EXPECT_EQ(lines.back(),
            "  frames 0-49: telecine 3:2, woven at cycle positions 2 and 3, top field first");
}

// A y4m file's large frames reach the plugin as views of the file's pages
// rather than copies: painting them marks the output as painting copies
// read from a pipe does, and the file stays as it was.
TEST_F(Framehost, PaintingFramesViewedInTheFileLeavesTheFileAsItWas) {
  const std::string clip = ExampleClip(10, "640x480");
  const std::string before = ReadFile(clip);
  const ProcessResult viewed = Framehost_({clip, "show=true", "-o", Path("viewed.y4m")});
  const ProcessResult piped =
      Shell("cat \"$DIR/example.y4m\" | \"$FRAMEHOST\" - show=true -o \"$DIR/piped.y4m\"");
  ASSERT_EQ(viewed.exit_status, 0) << viewed.err;
  ASSERT_EQ(piped.exit_status, 0) << piped.err;
  const std::string painted = ReadFile(Path("piped.y4m"));
  EXPECT_FALSE(painted == before);
  EXPECT_TRUE(ReadFile(Path("viewed.y4m")) == painted);
  EXPECT_TRUE(ReadFile(clip) == before);
  // The same reports, told of another input name.
  std::string told = viewed.err;
  for (std::size_t at; (at = told.find(clip)) != std::string::npos;) {
    told.replace(at, clip.size(), "stdin");
  }
  EXPECT_EQ(told, piped.err);
}

// The file is cut short while framehost writes out a frame that is a view
// of it: the run ends with one line that names the input, not the output,
// and leaves no file.
TEST_F(Framehost, AFileCutShortUnderItsViewsEndsTheRunWithOneLine) {
  const std::string clip = ExampleClip(3, "640x480");
  const ProcessResult run = Shell(
      "mkfifo \"$DIR/out\"\n"
      "\"$FRAMEHOST\" --quiet \"$DIR/example.y4m\" --stats \"$DIR/stats\" -o - "
      "  >\"$DIR/out\" 2>\"$DIR/err\" &\n"
      "exec 3<\"$DIR/out\"\n"
      // Past the pipe's room: framehost waits inside the first frame's data.
      "head -c 100000 <&3 >/dev/null\n"
      "truncate -s 65536 \"$DIR/example.y4m\"\n"
      "cat <&3 >/dev/null\n"
      "wait $!; echo \"status $?\"\n"
      "rm \"$DIR/out\"\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "status 1\n");
  EXPECT_EQ(ReadFile(Path("err")),
            "framehost: " + clip + ": the file was cut short while it was being read\n");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"err", "example.y4m"}));
}

TEST_F(Framehost, AMissingInputIsNamed) {
  const ProcessResult run = Framehost_({Path("missing.y4m")});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "framehost: " + Path("missing.y4m") + ": cannot open: No such file or directory\n");
}

TEST_F(Framehost, RefusesToWriteOverItsInput) {
  const std::string clip = ExampleClip(2);
  const std::string before = ReadFile(clip);
  const ProcessResult run = Framehost_({clip, "-o", clip});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(ReadFile(clip), before);
}

}  // namespace
}  // namespace vorlith::testing
