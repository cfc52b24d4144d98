// The footage fetch and the accuracy check where the package registry
// cannot be reached (apt-get stands in by a stub that fails, as it does
// then): a complete cache needs no registry; an empty one fails, saying
// why, and leaves no file; the check skips outside CI and fails under it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_process.h"

namespace vorlith::footage {
namespace {

using testing::RunProcess;
namespace fs = std::filesystem;

class NoRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/footage_fetch_test.XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directories(dir_ + "/bin");
    std::ofstream(dir_ + "/bin/apt-get")
        << "#!/bin/sh\necho \"$@\" >>'" << dir_ << "/apt-get.calls'\n"
        << "echo 'E: Failed to fetch (no registry)' >&2\nexit 100\n";
    chmod((dir_ + "/bin/apt-get").c_str(), 0755);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `command` with the stub first on PATH, the footage cache in the
  // test's directory, and CI set to `ci` (empty: unset).
  testing::ProcessResult Run(const std::string& command, const std::string& ci = "") {
    const std::string ci_setting = ci.empty() ? "unset CI; " : "export CI=" + ci + "; ";
    return RunProcess({"/bin/sh", "-c",
                       "PATH='" + dir_ + "/bin':$PATH; export PATH; " + ci_setting +
                           "export VORLITH_FOOTAGE_DIR='" + dir_ + "/footage'; " + command});
  }

  bool AptGetCalled() const { return fs::exists(dir_ + "/apt-get.calls"); }

  std::string dir_;
};

TEST_F(NoRegistry, ACompleteCacheIsUsedAsItIs) {
  for (const char* file :
       {"usr/share/forensics-samples/original-files/movie1/VID_20191220_170832.mp4",
        "usr/share/forensics-samples/original-files/movie2/movie-hello.mp4",
        "usr/share/forensics-samples/original-files/movie2/movie-hello.avi",
        "usr/share/pymecavideo/data/video/balle-jbart.mp4",
        "usr/lib/python3/dist-packages/imageio/resources/images/cockatoo.mp4"}) {
    const fs::path path = fs::path(dir_) / "footage" / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "video";
  }
  const auto fetched = Run(FETCH_FOOTAGE_PATH);
  EXPECT_EQ(fetched.exit_status, 0) << fetched.err;
  EXPECT_EQ(fetched.out, dir_ + "/footage\n");
  EXPECT_FALSE(AptGetCalled());
}

TEST_F(NoRegistry, AnEmptyCacheFailsSayingWhy) {
  const auto fetched = Run(FETCH_FOOTAGE_PATH);
  EXPECT_EQ(fetched.exit_status, 1);
  EXPECT_NE(fetched.err.find("fetch-footage.sh: cannot download forensics-samples-files "
                             "python3-mecavideo python3-imageio with apt-get"),
            std::string::npos)
      << fetched.err;
  EXPECT_TRUE(AptGetCalled());
  EXPECT_EQ(fetched.out, "");
  // Nothing but the empty cache directory is left.
  EXPECT_TRUE(fs::is_empty(dir_ + "/footage"));
}

TEST_F(NoRegistry, TheAccuracyCheckSkipsOutsideCiAndFailsUnderIt) {
  const std::string check =
      std::string(CADENCE_ACCURACY_PATH) + " --check --framehost /nonexistent --tools /nonexistent";
  const auto outside = Run(check);
  EXPECT_EQ(outside.exit_status, 77) << outside.err;
  EXPECT_NE(outside.err.find("skipped: the footage cannot be fetched"), std::string::npos)
      << outside.err;
  EXPECT_EQ(Run(check, "true").exit_status, 1);
}

}  // namespace
}  // namespace vorlith::footage
