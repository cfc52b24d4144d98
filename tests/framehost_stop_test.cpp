// A stop ends framehost at once whatever it waits for: a named pipe that no
// program opens, the first bytes of standard input, a y4m header or frame
// cut off by a stalled pipe, FFmpeg's probe of a file and its reads midway.
// Each stop ends with 128 + the signal's number, the "interrupted" summary,
// and the outputs as they were, long before the input would have come. At
// the end, the outputs are replaced all together or, stopped before, none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "framehost_fixture.h"
#include "run_process.h"

extern char** environ;

namespace vorlith::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPrecious[] = "the user's earlier output\n";

// Where the input comes from, and how it stalls.
enum class Stall {
  kStandardInput,  // a pipe on standard input, fed and then held open
  kNamedPipe,      // the named pipe "stalled", fed and then held open
  kNoWriter,       // the named pipe "stalled", which no program opens to write
};

struct Clips {
  std::string y4m;  // 16x16, 5 frames
  std::string mkv;  // MPEG-2 in Matroska, made by ffmpeg; empty without it
};

struct StopCase {
  const char* name;
  Stall stall;
  // The bytes fed before the stall.
  std::function<std::string(const Clips&)> fed;
  bool video_file;  // needs ffmpeg, and a framehost that reads video files
  // Report lines (th=-1 reports every frame) to wait for before the stop;
  // with `exact`, also the frames the run must have processed, else the
  // least.
  int frames;
  bool exact;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

struct Signal {
  int number;
  int status;
};

// framehost running in `dir` with its standard error in the file "err",
// its input stalled as `stall` says.
class StalledRun {
 public:
  StalledRun(const std::string& dir, Stall stall, std::vector<std::string> args)
      : dir_(dir), stall_(stall) {
    int ends[2] = {-1, -1};
    if (stall == Stall::kStandardInput) {
      EXPECT_EQ(pipe(ends), 0);
      pipe_ = ends[0];
      writer_ = ends[1];
    } else {
      EXPECT_EQ(mkfifo((dir + "/stalled").c_str(), 0600), 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (stall == Stall::kStandardInput) {
      posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
      posix_spawn_file_actions_addclose(&actions, ends[0]);
      posix_spawn_file_actions_addclose(&actions, ends[1]);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "err", O_WRONLY | O_CREAT, 0600);
    args.insert(args.begin(), FRAMEHOST_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&child_, FRAMEHOST_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  ~StalledRun() {
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (feeder_.joinable()) feeder_.join();
    for (const int fd : {pipe_, writer_}) {
      if (fd >= 0) close(fd);
    }
  }

  // Writes `bytes` into the input and keeps it open, with nothing more.
  void Feed(std::string bytes) {
    if (stall_ == Stall::kNamedPipe) {
      // Held open for reading here too, so that the pipe's fill can be told
      // and opening it to write waits for nobody.
      pipe_ = open((dir_ + "/stalled").c_str(), O_RDONLY | O_NONBLOCK);
      writer_ = open((dir_ + "/stalled").c_str(), O_WRONLY);
      ASSERT_GE(writer_, 0);
    }
    feeder_ = std::thread([this, bytes = std::move(bytes)] {
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t written = write(writer_, bytes.data() + at, bytes.size() - at);
        if (written <= 0) return;
        at += static_cast<std::size_t>(written);
      }
      fed_ = true;
    });
  }

  // Waits (up to 30 s) until framehost has taken every byte fed and sent
  // `reports` report lines, and a moment more, so that it waits for the
  // rest of the input.
  void AwaitStall(int reports) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (!Stalled(reports)) {
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "framehost did not take its input: " << ReadFile(dir_ + "/err");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  // Sends `signal` and waits (up to 30 s) for the end of the run: its exit
  // status, -1 when it did not exit.
  int Stop(int signal) {
    kill(child_, signal);
    const Clock::time_point sent = Clock::now();
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (Clock::now() - sent > std::chrono::seconds(30)) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    took_ = std::chrono::duration<double>(Clock::now() - sent).count();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Seconds from the signal to the end of the run.
  double took() const { return took_; }

 private:
  bool Stalled(int reports) const {
    if (stall_ == Stall::kNoWriter) return true;
    int unread = 0;
    if (!fed_ || ioctl(pipe_, FIONREAD, &unread) != 0 || unread != 0) return false;
    const std::string err = ReadFile(dir_ + "/err");
    int lines = 0;
    for (std::size_t at = 0; (at = err.find(" frame=", at)) != std::string::npos; ++at) ++lines;
    return lines >= reports;
  }

  std::string dir_;
  Stall stall_;
  pid_t child_ = -1;
  bool reaped_ = false;
  int pipe_ = -1;    // a read end, to tell how much the pipe holds
  int writer_ = -1;  // the write end, held open
  std::atomic<bool> fed_{false};
  std::thread feeder_;
  double took_ = 0;
};

struct Summary {
  int frames = -1;
  int reported = -1;
};

// The counts of the summary "framehost: NAME: interrupted after N frames,
// M reported (by cycle position ...)"; -1 and -1 for any other line.
Summary InterruptedSummary(const std::string& line, const std::string& name) {
  const std::string start = "framehost: " + name + ": interrupted after ";
  if (line.rfind(start, 0) != 0) return {};
  std::istringstream rest(line.substr(start.size()));
  Summary read;
  std::string frames_word, reported_word, by;
  if (rest >> read.frames >> frames_word >> read.reported >> reported_word >> by &&
      frames_word == "frames," && reported_word == "reported" && by == "(by") {
    return read;
  }
  return {};
}

class StopWhileWaiting : public Framehost,
                         public ::testing::WithParamInterface<std::tuple<StopCase, Signal>> {};

TEST_P(StopWhileWaiting, EndsAtOnceAndKeepsTheOutputs) {
  const auto& [c, signal] = GetParam();
  Clips clips{ProgressiveStream(16, 16, 5), ""};
  if (c.video_file) {
    if (!FRAMEHOST_READS_VIDEO_FILES) GTEST_SKIP() << "framehost reads YUV4MPEG2 only";
    const ProcessResult made = Shell(
        "command -v ffmpeg >/dev/null || exit 77\n"
        "exec ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 50 "
        "-c:v mpeg2video -flags +ildct+ilme \"$DIR/clip.mkv\"");
    if (made.exit_status == 77) GTEST_SKIP() << "ffmpeg is not installed";
    ASSERT_EQ(made.exit_status, 0) << made.err;
    clips.mkv = ReadFile(Path("clip.mkv"));
  }
  WriteFile(Path("out.y4m"), kPrecious);
  // What the directory holds, with the run's standard error and pipe.
  std::vector<std::string> names = DirectoryNames();
  names.push_back("err");
  if (c.stall != Stall::kStandardInput) names.push_back("stalled");
  std::sort(names.begin(), names.end());
  const std::string input = c.stall == Stall::kStandardInput ? "-" : "stalled";
  StalledRun run(dir_, c.stall,
                 {input, "th=-1", "-o", "out.y4m", "--stats", "stats", "--plot", "plot.svg"});
  if (c.stall != Stall::kNoWriter) run.Feed(c.fed(clips));
  run.AwaitStall(c.frames);

  EXPECT_EQ(run.Stop(signal.number), signal.status) << ReadFile(Path("err"));
  // The input would have stalled until the test ended.
  EXPECT_LT(run.took(), 5.0);
  const std::string err = ReadFile(Path("err"));
  const std::vector<std::string> lines = Lines(err);
  ASSERT_FALSE(lines.empty());
  const std::string name = c.stall == Stall::kStandardInput ? "stdin" : "stalled";
  const Summary said = InterruptedSummary(lines.back(), name);
  ASSERT_GE(said.frames, 0) << err;
  const int frames = said.frames;
  EXPECT_EQ(said.reported, frames);
  if (c.exact) {
    EXPECT_EQ(frames, c.frames);
  } else {
    EXPECT_GE(frames, c.frames);
  }
  // Nothing else was said: no read error, no word of FFmpeg's.
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(frames) + 1) << err;
  EXPECT_EQ(ReadFile(Path("out.y4m")), kPrecious);
  EXPECT_EQ(DirectoryNames(), names);
}

std::string Head(const std::string& bytes, std::size_t size) { return bytes.substr(0, size); }

// The y4m clip's header and `frames` whole frames, then half of the next.
std::string Y4mMidFrame(const Clips& clips, int frames) {
  const SplitStream split = Split(clips.y4m);
  std::string bytes = split.header;
  for (int f = 0; f < frames; ++f) bytes += split.frames[f];
  return bytes + Head(split.frames[frames], split.frames[frames].size() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopWhileWaiting,
    ::testing::Combine(
        ::testing::Values(
            // Opening a named pipe waits for a program to open its other end.
            StopCase{"named_pipe_without_a_writer", Stall::kNoWriter, nullptr, false, 0, true},
            // Fewer bytes than tell what the input is.
            StopCase{"stdin_while_its_kind_is_told", Stall::kStandardInput,
                     [](const Clips& clips) { return Head(clips.y4m, 3); }, false, 0, true},
            StopCase{"y4m_in_its_header", Stall::kNamedPipe,
                     [](const Clips& clips) { return Head(clips.y4m, 17); }, false, 0, true},
            StopCase{"y4m_in_a_frame", Stall::kStandardInput,
                     [](const Clips& clips) { return Y4mMidFrame(clips, 3); }, false, 3, true},
            // FFmpeg's probe asks for more than the first bytes.
            StopCase{"video_file_in_the_probe", Stall::kNamedPipe,
                     [](const Clips& clips) { return Head(clips.mkv, 300); }, true, 0, true},
            StopCase{"video_file_midway", Stall::kNamedPipe,
                     [](const Clips& clips) { return Head(clips.mkv, clips.mkv.size() / 2); }, true,
                     1, false}),
        ::testing::Values(Signal{SIGINT, 130}, Signal{SIGTERM, 143})),
    [](const ::testing::TestParamInfo<std::tuple<StopCase, Signal>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param).number == SIGINT ? "_SIGINT" : "_SIGTERM");
    });

// A write that waits for a slow reader goes on after a stop, so that what
// it began is whole; the run then ends as stopped, and puts no output in
// place.
TEST_F(Framehost, AStopWhileAWriteWaitsLetsItFinishAndKeepsTheOutputs) {
  // Stats far larger than a pipe holds: a report of every frame.
  const ProcessResult made =
      RunProcess({MAKE_PULLDOWN_CLIP_PATH, "--size=64x48", "--frames=3000", Path("clip.y4m")});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  WriteFile(Path("out.y4m"), kPrecious);
  const ProcessResult run = Shell(
      "cd \"$DIR\" && mkfifo stats || exit 1\n"
      "\"$FRAMEHOST\" clip.y4m th=-1 -o out.y4m --stats - >stats 2>err & framehost=$!\n"
      "exec 3<stats\n"
      // The summary comes just before the stats.
      "i=0; while ! grep -q 'frames processed' err && [ $i -lt 600 ]; do "
      "sleep 0.05; i=$((i+1)); done\n"
      "sleep 0.3; kill -INT $framehost; sleep 0.3\n"
      "cat <&3 >/dev/null; wait $framehost; status=$?\n"
      "exec 3<&-; rm stats; cat err >&2; exit $status");
  EXPECT_EQ(run.exit_status, 130) << run.err;
  EXPECT_EQ(Lines(run.err).back().rfind("framehost: clip.y4m: interrupted after 3000 frames", 0),
            0u)
      << run.err;
  EXPECT_TRUE(ReadFile(Path("out.y4m")) == kPrecious) << "the output was replaced";
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"clip.y4m", "err", "out.y4m"}));
}

struct PlacingStopCase {
  const char* name;
  std::string stop_at;  // VORLITH_STOP_AT: when, which call, how many SIGINTs
  int status;
  bool replaced;  // every output new, else every output as it was
};

void PrintTo(const PlacingStopCase& c, std::ostream* os) { *os << c.name; }

class StopWhileOutputsArePlaced : public Framehost,
                                  public ::testing::WithParamInterface<PlacingStopCase> {};

// Outputs are replaced all together or not at all. A stop while they are
// put on the disk, before the first is renamed, leaves them all as they
// were, a second stop too; once the first is renamed, neither a stop nor a
// second one splits them, and the run ends as succeeded.
TEST_P(StopWhileOutputsArePlaced, ReplacesAllOrNone) {
  const PlacingStopCase& c = GetParam();
  const std::string clip = ExampleClip(10);
  const std::vector<std::string> outputs{"out.y4m", "s.csv", "s.json", "p.svg", "fix.txt"};
  for (const std::string& output : outputs) WriteFile(Path(output), kPrecious);
  const ProcessResult run =
      Shell("cd \"$DIR\" && VORLITH_STOP_AT='" + c.stop_at +
            "' LD_PRELOAD=\"" STOP_AT_A_CALL_PATH
            "\" ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" exec \"$FRAMEHOST\" "
            "example.y4m -o out.y4m --stats s --plot p.svg --ivtc fix.txt");
  EXPECT_EQ(run.exit_status, c.status) << run.err;
  EXPECT_NE(run.err.find("stop at "), std::string::npos) << "the moment never came: " << run.err;
  for (const std::string& output : outputs) {
    EXPECT_EQ(ReadFile(Path(output)) != kPrecious, c.replaced) << output;
  }
  if (c.replaced) {
    EXPECT_EQ(ReadFile(Path("out.y4m")), ReadFile(clip));
    EXPECT_NE(run.err.find("example.y4m: 10 frames processed"), std::string::npos) << run.err;
  }
  std::vector<std::string> names = outputs;
  names.push_back("example.y4m");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(DirectoryNames(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StopWhileOutputsArePlaced,
    ::testing::Values(
        PlacingStopCase{"as_the_first_is_put_on_the_disk", "before fsync 1", 130, false},
        PlacingStopCase{"twice_as_the_first_is_put_on_the_disk", "before fsync 2", 130, false},
        PlacingStopCase{"once_the_first_is_renamed", "after rename 1", 0, true},
        PlacingStopCase{"twice_once_the_first_is_renamed", "after rename 2", 0, true}),
    [](const ::testing::TestParamInfo<PlacingStopCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlith::testing
