// framehost: runs a filter plugin over a video, frame by frame in order, and
// writes what it returns. Exit status 0 on success, 1 for an
// error in the input, the output, the plugin or the script call, 2 for a
// usage error, 128 + the signal's number when a signal stopped the run. An
// error is one line on standard error; a usage error adds a second line
// that points to --help.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch_run.h"
#include "clip_chain.h"
#include "command_line.h"
#include "debug_channel_listener.h"
#include "descriptor_io.h"
#include "file_view.h"
#include "frame_loop.h"
#include "input_stream.h"
#include "output_names.h"
#include "plugin_location.h"
#include "run_error.h"
#include "run_outputs.h"
#include "run_stats.h"
#include "run_summary.h"
#include "script_error.h"
#include "stop_request.h"
#include "stream_files.h"
#include "system_error_text.h"

#if !defined(VORLITH_VERSION)
#error "the build gives framehost its version"
#endif

namespace vorlith::runner {
namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

int OpenInput(const std::string& path) {
  if (path == "-") return platform::kStandardInput;
  const int fd = platform::OpenStreamForReading(path);
  if (fd < 0)
    throw RunError(path +
                   ": cannot open: " + platform::SystemErrorText(platform::LastSystemError()));
  return fd;
}

// The decoder's messages, and how the input is read.
InputOptions InputOptionsOf(const CommandLine& line, DebugChannelListener& listener) {
  InputOptions input;
  input.stream_index = line.stream_index;
  input.convert_to_yv12 = line.to_yv12;
  input.verbose = line.verbose;
  input.log = [&listener](std::string_view message) { listener.Say(std::string(message)); };
  input.ffmpeg_module = DefaultFfmpegModulePath();
  // framehost's own plugin and evidence load rows unaligned, so a y4m file
  // is read without copying its frames; a plugin named with --plugin may be
  // built for the frame server, which aligns every row.
  input.host_frames =
      line.plugin.empty() ? media::HostFrames::kFileViews : media::HostFrames::kPooled;
  return input;
}

// A frame's error, told with the frame it happened in.
[[noreturn]] void RethrowFailure(const FrameLoopEnd& end, const std::string& input_name) {
  try {
    std::rethrow_exception(end.failure);
  } catch (const host::ScriptError& error) {
    throw RunError(input_name + ": frame " + std::to_string(end.frames) + ": " + error.what());
  }
}

// Says how far a stopped run got; the exit status for `signal`.
int Interrupted(int signal, const std::string& input_name, int frames,
                const insight::RunStats& stats, bool quiet) {
  SayInterrupted(input_name, frames, stats.tally, quiet);
  return platform::StatusForSignal(signal);
}

// The steps of a run; its exit status. `frames` learns how many frames were
// processed in full.
int RunSteps(const CommandLine& line, const platform::ClosedStandardStreams& closed,
             const std::string& input_name, insight::RunStats& stats, int& frames) {
  const int input_fd = OpenInput(line.input);
  const OutputNames output_names = NameOutputs(line, input_fd, closed);
  RunOutputs outputs(output_names);

  // From here on, everything said on standard error passes the listener:
  // the decoder's messages never land on the progress line. The report
  // lines it hears are kept in the stats.
  stats.ivtc.interlaced =
      line.ivtc_frame_rate ? insight::InterlacedRate::kFrame : insight::InterlacedRate::kField;
  DebugChannelListener listener({.progress = !line.quiet,
                                 .show_reports = !line.quiet,
                                 .keep_reports = !output_names.reports.empty()},
                                stats.tally);
  // What ends the run if a y4m file is cut short under its frames' views
  // (platform/file_view.h).
  platform::SetViewFaultLine(
      "framehost: " + input_name + ": the file was cut short while it was being read\n",
      listener.standard_error());
  ClipChain chain = BuildClipChain(line, input_fd, input_name, InputOptionsOf(line, listener));
  outputs.StartFrames(chain);

  const FrameLoopEnd end = RunFrameLoop(chain, outputs.frames_writer(), listener);
  frames = end.frames;
  listener.Finish();
  // The loop ends between frames on a stop, or on the failure of a read
  // that the stop ended: it is the stop that counts. It is told while the
  // unfinished outputs are still there; they go as the run returns, and the
  // outputs keep what they had.
  if (const int signal = platform::StopRequested()) {
    return Interrupted(signal, input_name, frames, stats, line.quiet);
  }
  if (end.failure) RethrowFailure(end, input_name);

  CompleteStats(stats, chain, end.frames);
  if (!line.quiet) SaySummary(stats, chain.source->stream());
  if (line.strict) RefuseDamage(stats, outputs.any());
  if (outputs.frames_writer() != nullptr) {
    RefuseUnkeptTime(DisplayName(output_names.frames), chain.source->stream());
  }
  outputs.WriteStats(stats, listener.reports());
  outputs.Finish();
  // A stop until then, while they were written or put on the disk, leaves
  // every output as it was too; once they are being put in place, the run
  // ends as succeeded.
  if (!outputs.PutInPlace()) {
    return Interrupted(platform::StopRequested(), input_name, frames, stats, line.quiet);
  }
  return 0;
}

int Run(const CommandLine& line, const platform::ClosedStandardStreams& closed) {
  const std::string input_name = line.input == "-" ? "stdin" : line.input;
  insight::RunStats stats;
  int frames = 0;
  try {
    return RunSteps(line, closed, input_name, stats, frames);
  } catch (...) {
    // Before the frames, a stop ends the step at hand (opening the input,
    // telling what it is, its header, FFmpeg's probe) with platform::Stopped
    // or an error of its own; again it is the stop that counts.
    const int signal = platform::StopRequested();
    if (signal == 0) throw;
    return Interrupted(signal, input_name, frames, stats, line.quiet);
  }
}

}  // namespace
}  // namespace vorlith::runner

int main(int argc, char** argv) {
  using namespace vorlith::runner;
  // First of all, before any file is opened.
  const vorlith::platform::ClosedStandardStreams closed =
      vorlith::platform::OpenClosedStandardStreams();
  vorlith::platform::InstallStopHandlers();
  try {
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
      std::fputs(UsageText(), stdout);
      return 0;
    }
    if (line.version) {
      std::puts("framehost " VORLITH_VERSION);
      return 0;
    }
    if (!line.batch.dir.empty()) return RunBatch(line);
    return Run(line, closed);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "framehost: %s\nTry 'framehost --help'.\n", error.what());
    return kUsage;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "framehost: %s\n", error.what());
    return kFailure;
  } catch (...) {
    // A plugin may throw what it likes.
    std::fputs("framehost: the run ended with an error of unknown kind\n", stderr);
    return kFailure;
  }
}
