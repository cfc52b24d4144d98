#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <utility>

#include "debug_channel.h"
#include "descriptor_io.h"

namespace vorlith::platform {

class DebugChannelTap::Hearing {
 public:
  explicit Hearing(Receiver receive) : receive_(std::move(receive)) {
    // Neither the pipe nor the saved standard error may reach a program
    // that a plugin starts: a child holding the write end would keep the
    // thread from ever seeing the pipe's end.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw std::runtime_error("cannot make a pipe for the debug channel");
    }
    std::fflush(stderr);
    real_error_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    read_end_ = ends[0];
    // A signal that stops the run is for the program's own threads; this
    // one never takes one.
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    drain_ = std::thread([this] { Drain(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  int real_error() const { return real_error_; }

  void Stop() {
    if (real_error_ < 0) return;
    // With the last write end gone, the thread sees the end of the pipe.
    std::fflush(stderr);
    dup2(real_error_, STDERR_FILENO);
    drain_.join();
    close(read_end_);
    close(real_error_);
    real_error_ = -1;
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  // From the pipe to the receiver, until the pipe's end. This is not the
  // input's read (descriptor_io.h), which gives up on a stop: what is in
  // the pipe is the run's own, sent before the stop was told, and a writer
  // into a pipe that nobody drains would wait forever.
  void Drain() {
    char chunk[4096];
    for (;;) {
      const ssize_t got = read(read_end_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      // The rest of the pipe is drained whatever the receiver did, so that
      // no writer waits.
      if (failure_) continue;
      try {
        receive_({chunk, static_cast<std::size_t>(got)});
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
  }

  Receiver receive_;
  int real_error_ = -1;
  int read_end_ = -1;
  std::exception_ptr failure_;  // set by the thread, read after it is joined
  std::thread drain_;
};

DebugChannelTap::DebugChannelTap(Receiver receive)
    : hearing_(std::make_unique<Hearing>(std::move(receive))) {}

DebugChannelTap::~DebugChannelTap() {
  try {
    hearing_->Stop();
  } catch (...) {
    // The receiver's failure was for Stop to tell.
  }
}

int DebugChannelTap::standard_error() const { return hearing_->real_error(); }

void DebugChannelTap::Send(std::string_view bytes) {
  // Messages to standard error that fail have nowhere left to go.
  WriteAll(kStandardError, bytes.data(), bytes.size());
}

bool DebugChannelTap::taken_by_debugger() const { return false; }

void DebugChannelTap::Stop() { hearing_->Stop(); }

}  // namespace vorlith::platform
