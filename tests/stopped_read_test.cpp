// The program's one read and its one stop policy: a read waits until input
// comes or the input ends, whatever other signals do, and a stop requested
// on any thread ends the wait at once; once a stop has been requested no
// read starts. Each case runs in a child process of its own, since a stop
// once requested stays requested.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "descriptor_io.h"
#include "read_cancel.h"
#include "stop_request.h"
#include "stream_files.h"
#include "wait_watchdog.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorlith::testing {
namespace {

using platform::ReadResult;

// Longer than any wait a stop must end, far shorter than the test's limit.
constexpr auto kLater = std::chrono::milliseconds(200);

struct Pipe {
  Pipe() {
    int ends[2] = {-1, -1};
#if defined(_WIN32)
    _pipe(ends, 4096, _O_BINARY);
#else
    if (pipe(ends) != 0) std::abort();
#endif
    read_fd = ends[0];
    write_fd = ends[1];
  }
  void Write(const char* bytes) const {
    const auto size = static_cast<unsigned>(std::char_traits<char>::length(bytes));
#if defined(_WIN32)
    _write(write_fd, bytes, size);
#else
    if (write(write_fd, bytes, size) != static_cast<ssize_t>(size)) std::abort();
#endif
  }
  void CloseWriteEnd() const {
#if defined(_WIN32)
    _close(write_fd);
#else
    close(write_fd);
#endif
  }

  int read_fd;
  int write_fd;
};

std::string Describe(const ReadResult& read) {
  return "bytes " + std::to_string(read.bytes) + ", stopped " + std::to_string(read.stopped) +
         ", error " + std::to_string(read.error.number);
}

// Each scenario says what went wrong, or nothing.
std::string InputThatComesLaterIsRead() {
  const Pipe pipe;
  std::thread writer([&] {
    std::this_thread::sleep_for(kLater);
    pipe.Write("abc");
    std::this_thread::sleep_for(kLater);
    pipe.CloseWriteEnd();
  });
  char bytes[8] = {};
  const ReadResult first = platform::ReadBytes(pipe.read_fd, bytes, sizeof bytes);
  const ReadResult end = platform::ReadBytes(pipe.read_fd, bytes + 3, sizeof bytes - 3);
  writer.join();
  if (first.bytes != 3 || first.stopped || std::string(bytes) != "abc") {
    return "the first read: " + Describe(first) + ", \"" + bytes + "\"";
  }
  if (end.bytes != 0 || end.stopped || end.error.number != 0) return "at the end: " + Describe(end);
  return "";
}

std::string AStopOnAnotherThreadEndsTheWait() {
  platform::InstallStopHandlers();
  const Pipe pipe;
  std::thread stopper([] {
    std::this_thread::sleep_for(kLater);
    platform::RequestStop(SIGTERM);
  });
  char byte = 0;
  const ReadResult read = platform::ReadBytes(pipe.read_fd, &byte, 1);
  stopper.join();
  if (!read.stopped || read.bytes != 0) return "the read: " + Describe(read);
  return "";
}

std::string NoReadStartsAfterAStop() {
  platform::InstallStopHandlers();
  const Pipe pipe;
  pipe.Write("abc");
  platform::RequestStop(SIGINT);
  char bytes[3] = {};
  const ReadResult read = platform::ReadBytes(pipe.read_fd, bytes, sizeof bytes);
  if (!read.stopped || read.bytes != 0) return "the read: " + Describe(read);
  return "";
}

// A reader's cancel ends its own wait at once, and no read of its starts
// once it is set, while the program's other reads go on: here, once the
// abandoned read's pipe has ended, a read of another pipe.
std::string ACancelEndsOneReadersWait() {
  platform::InstallStopHandlers();
  const Pipe stalled;
  const Pipe other;
  other.Write("abc");
  platform::ReadCancel cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(kLater);
    cancel.Cancel();
  });
  char byte = 0;
  const ReadResult cancelled = platform::ReadBytes(stalled.read_fd, &byte, 1, &cancel);
  canceller.join();
  if (!cancelled.stopped || cancelled.bytes != 0)
    return "the cancelled read: " + Describe(cancelled);
  stalled.Write("x");
  const ReadResult after = platform::ReadBytes(stalled.read_fd, &byte, 1, &cancel);
  if (!after.stopped || after.bytes != 0) return "a read after the cancel: " + Describe(after);
  stalled.CloseWriteEnd();
  char bytes[4] = {};
  const ReadResult read = platform::ReadBytes(other.read_fd, bytes, 3);
  if (read.bytes != 3 || std::string(bytes) != "abc") return "another read: " + Describe(read);
  return "";
}

#if !defined(_WIN32)
// A standard input that another program left non-blocking has no input
// yet more often than not.
std::string ANonBlockingDescriptorIsWaitedFor() {
  const Pipe pipe;
  fcntl(pipe.read_fd, F_SETFL, fcntl(pipe.read_fd, F_GETFL) | O_NONBLOCK);
  std::thread writer([&] {
    std::this_thread::sleep_for(kLater);
    pipe.Write("abc");
  });
  char bytes[4] = {};
  const ReadResult read = platform::ReadBytes(pipe.read_fd, bytes, 3);
  writer.join();
  if (read.bytes != 3 || std::string(bytes) != "abc") return "the read: " + Describe(read);
  return "";
}

// A signal that asks for no stop cuts the wait short, and the read goes on
// waiting.
std::string AnotherSignalIsRiddenOut() {
  platform::InstallStopHandlers();
  struct sigaction noted {};
  noted.sa_handler = [](int) {};
  sigaction(SIGUSR1, &noted, nullptr);  // without SA_RESTART
  const Pipe pipe;
  const pthread_t reader = pthread_self();
  std::thread writer([&] {
    std::this_thread::sleep_for(kLater);
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(kLater);
    pipe.Write("abc");
  });
  char bytes[4] = {};
  const ReadResult read = platform::ReadBytes(pipe.read_fd, bytes, 3);
  writer.join();
  if (read.bytes != 3 || std::string(bytes) != "abc") return "the read: " + Describe(read);
  return "";
}

std::string AStopEndsTheOpeningOfANamedPipe() {
  platform::InstallStopHandlers();
  char directory[] = "/tmp/stopped_read_test.XXXXXX";
  if (mkdtemp(directory) == nullptr) return "no directory";
  const std::string fifo = std::string(directory) + "/fifo";
  if (mkfifo(fifo.c_str(), 0600) != 0) return "no named pipe";
  std::thread stopper([] {
    std::this_thread::sleep_for(kLater);
    platform::RequestStop(SIGINT);
  });
  const int fd = platform::OpenStreamForReading(fifo);
  const int error = errno;
  stopper.join();
  unlink(fifo.c_str());
  rmdir(directory);
  if (fd >= 0 || error != EINTR)
    return "the open: " + std::to_string(fd) + ", errno " + std::to_string(error);
  return "";
}
#endif

struct ReadCase {
  const char* name;
  std::string (*scenario)();
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StoppedRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StoppedRead, WaitsForInputUntilAStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ExitIfStillWaitingAfter(std::chrono::seconds(10));
        const std::string problem = GetParam().scenario();
        std::fputs(problem.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(problem.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoppedRead,
    ::testing::Values(
#if !defined(_WIN32)
        ReadCase{"a_non_blocking_descriptor_is_waited_for", ANonBlockingDescriptorIsWaitedFor},
        ReadCase{"a_stop_ends_the_opening_of_a_named_pipe", AStopEndsTheOpeningOfANamedPipe},
        ReadCase{"another_signal_is_ridden_out", AnotherSignalIsRiddenOut},
#endif
        ReadCase{"input_that_comes_later_is_read", InputThatComesLaterIsRead},
        ReadCase{"a_stop_on_another_thread_ends_the_wait", AStopOnAnotherThreadEndsTheWait},
        ReadCase{"no_read_starts_after_a_stop", NoReadStartsAfterAStop},
        ReadCase{"a_cancel_ends_one_readers_wait", ACancelEndsOneReadersWait}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vorlith::testing
