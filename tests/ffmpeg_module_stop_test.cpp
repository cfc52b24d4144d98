// A stop that framehost's handlers record ends the FFmpeg module's waits
// for input at once, whichever thread it comes from: the module has its own
// copy of the platform layer, whose reads must watch framehost's wake-up,
// not one of their own that nothing sets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "ffmpeg_module.h"
#include "stop_request.h"
#include "wait_watchdog.h"

namespace vorlith::testing {
namespace {

TEST(FfmpegModuleStop, EndsTheProbeOfAStalledPipe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ExitIfStillWaitingAfter(std::chrono::seconds(10));
        platform::InstallStopHandlers();
        int ends[2];
        if (pipe(ends) != 0) std::_Exit(3);
        // The start of a Matroska file, and nothing more for now.
        if (write(ends[1], "\x1a\x45\xdf\xa3", 4) != 4) std::_Exit(3);
        // Made on a thread other than the one that reads, as a signal
        // handled there would.
        std::thread stopper([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          platform::RequestStop(SIGTERM);
        });
        int status = 1;
        try {
          media::FfmpegModule(FFMPEG_MODULE_PATH).Open(ends[0], {}, "stalled.mkv", {});
          std::fputs("opened a stalled pipe", stderr);
        } catch (const platform::Stopped&) {
          status = 0;
        } catch (const std::exception& error) {
          std::fputs(error.what(), stderr);
        }
        stopper.join();
        std::_Exit(status);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorlith::testing
