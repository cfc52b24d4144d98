// framehost's FFmpeg module: loaded for video files only, so that a run
// that prints the version or reads y4m maps no library of FFmpeg's;
// without a module it can use, other inputs are refused in one line that
// says what to do; installed beside the plugin, where framehost finds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "framehost_fixture.h"
#include "run_process.h"

namespace vorlith::testing {
namespace {

// Makes an FFV1 copy of `y4m` at `mkv`; false where ffmpeg cannot.
bool MakeVideoFile(const std::string& y4m, const std::string& mkv) {
  return FRAMEHOST_READS_VIDEO_FILES &&
         RunProcess({"/bin/sh", "-c",
                     "command -v ffmpeg >/dev/null && exec ffmpeg -v error -i \"$0\" -c:v ffv1 "
                     "\"$1\"",
                     y4m, mkv})
                 .exit_status == 0;
}

// The report lines and summary of a run, without FFmpeg's or the loader's
// words.
std::string ReportLines(const std::string& err) {
  std::string lines;
  for (const std::string& line : Lines(err)) {
    if (line.rfind('\r', 0) == 0 || line.rfind("framehost: ", 0) == 0) lines += line + "\n";
  }
  return lines;
}

struct LoadCase {
  const char* name;
  std::vector<std::string> args;  // "CLIP" stands for the input
  bool video_file;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LibrariesLoaded : public Framehost, public ::testing::WithParamInterface<LoadCase> {};

// What the dynamic loader says it initialised, library by library.
TEST_P(LibrariesLoaded, IncludeFfmpegsOnlyForVideoFiles) {
  const LoadCase& c = GetParam();
  std::string clip = ExampleClip(5);
  if (c.video_file) {
    if (!MakeVideoFile(clip, Path("example.mkv"))) {
      GTEST_SKIP() << "this build or this machine has no FFmpeg";
    }
    clip = Path("example.mkv");
  }
  std::vector<std::string> command{FRAMEHOST_PATH};
  for (const std::string& arg : c.args) command.push_back(arg == "CLIP" ? clip : arg);
  const ProcessResult run = RunProcess(command, "", "", {"LD_DEBUG=libs"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  ASSERT_NE(run.err.find("calling init: "), std::string::npos) << "the loader said nothing";
  EXPECT_EQ(run.err.find("libavcodec") != std::string::npos, c.video_file) << run.err;
  EXPECT_EQ(run.err.find("libavformat") != std::string::npos, c.video_file);
}

INSTANTIATE_TEST_SUITE_P(Runs, LibrariesLoaded,
                         ::testing::Values(LoadCase{"version", {"--version"}, false},
                                           LoadCase{"y4m", {"CLIP", "th=-1", "--quiet"}, false},
                                           LoadCase{"video_file", {"CLIP", "--quiet"}, true}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                           return std::string(info.param.name);
                         });

struct UnusableModuleCase {
  const char* name;
  std::string library;  // copied as the module; empty for none
  std::string reason;   // in the refusal's parentheses
};

void PrintTo(const UnusableModuleCase& c, std::ostream* os) { *os << c.name; }

class WithoutAUsableModule : public Framehost,
                             public ::testing::WithParamInterface<UnusableModuleCase> {};

// framehost and its plugin copied to a directory of their own, beside a
// module that is missing or no module of this framehost's.
TEST_P(WithoutAUsableModule, VideoFilesAreRefusedInOneLineAndY4mIsRead) {
  const UnusableModuleCase& c = GetParam();
  std::filesystem::create_directory(Path("bin"));
  std::filesystem::copy_file(FRAMEHOST_PATH, Path("bin/framehost"));
  std::filesystem::copy_file(PLUGIN_PATH, Path("bin/libVorlithSSE.so"));
  const std::string module = Path("bin/framehost_ffmpeg.so");
  if (!c.library.empty()) std::filesystem::copy_file(c.library, module);
  const std::string movie = Path("movie.mkv");
  WriteFile(movie, "a video file, as far as framehost can tell\n");

  const ProcessResult refused = RunProcess({Path("bin/framehost"), movie});
  EXPECT_EQ(refused.exit_status, 1);
  const std::string lead = "framehost: " + movie +
                           ": not a YUV4MPEG2 stream (it does not begin with \"YUV4MPEG2 \"), and "
                           "framehost reads other video files only with its FFmpeg module, which "
                           "cannot be loaded (";
  const std::string advice =
      "): build framehost where FFmpeg's libraries are installed and install the module beside "
      "the plugin, or give framehost y4m (ffmpeg -i " +
      movie + " -f yuv4mpegpipe - | framehost -)\n";
  EXPECT_EQ(refused.err.rfind(lead, 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find(c.reason + advice), std::string::npos) << refused.err;
  EXPECT_EQ(Lines(refused.err).size(), 1u) << refused.err;

  const ProcessResult y4m = RunProcess({Path("bin/framehost"), ExampleClip(5), "--quiet"});
  EXPECT_EQ(y4m.exit_status, 0) << y4m.err;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, WithoutAUsableModule,
    ::testing::Values(
        UnusableModuleCase{"absent", "",
                           "cannot open shared object file: No such file or directory"},
        UnusableModuleCase{"not_a_module", NOT_A_PLUGIN_PATH,
                           "is not framehost's FFmpeg module: it has no framehost_ffmpeg_interface "
                           "entry point"},
        UnusableModuleCase{"another_version", WRONG_FFMPEG_MODULE_PATH,
                           "is framehost's FFmpeg module for interface 4, and this framehost needs "
                           "interface 3: install the module built with it"}),
    [](const ::testing::TestParamInfo<UnusableModuleCase>& info) {
      return std::string(info.param.name);
    });

// As installed, framehost finds its plugin and its module in ../lib/vorlith
// and reads y4m and video files as the build tree's framehost does.
TEST_F(Framehost, InstalledReadsWhatTheBuildTreesReads) {
  const std::string prefix = Path("prefix");
  const ProcessResult installed =
      RunProcess({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(installed.exit_status, 0) << installed.out << installed.err;
  EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/vorlith/libVorlithSSE.so"));
  std::vector<std::string> inputs{ExampleClip(10)};
  if (MakeVideoFile(inputs[0], Path("example.mkv"))) {
    EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/vorlith/framehost_ffmpeg.so"));
    inputs.push_back(Path("example.mkv"));
  }
  for (const std::string& input : inputs) {
    const ProcessResult built = Framehost_({input, "th=0"});
    const ProcessResult run = RunProcess({prefix + "/bin/framehost", input, "th=0"});
    EXPECT_EQ(run.exit_status, 0) << input << ": " << run.err;
    EXPECT_NE(ReportLines(run.err), "");
    EXPECT_EQ(ReportLines(run.err), ReportLines(built.err)) << input;
  }
}

}  // namespace
}  // namespace vorlith::testing
