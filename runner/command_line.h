// framehost's command line: framehost [options] INPUT [NAME=VALUE ...], or
// framehost --batch DIR [options] INPUT... [NAME=VALUE ...]
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch_options.h"

namespace vorlith::runner {

struct ScriptArgument {
  std::string name;
  std::string value;
};

struct CommandLine {
  std::string input;   // a video file, or "-" for standard input
  std::string output;  // empty: analyse only; "-": standard output
  std::string stats;   // --stats: FILE.csv and FILE.json; "-": the JSON on standard output
  std::string plot;    // --plot: an SVG picture of the run; "-": standard output
  // --ivtc: the ffmpeg filter script that undoes the cadence; "-": standard output
  std::string ivtc;
  // --reports: the plugin's report lines, as it sent them; "-": standard output
  std::string reports;
  std::string plugin;  // empty: the plugin beside the executable
  std::string function = "Vorlith";
  std::optional<long> cpu_flags;    // pretend the processor has these CPUF_* flags
  std::optional<int> stream_index;  // the video stream to read; the best one when empty
  bool to_yv12 = false;             // convert other pixel formats to 8-bit 4:2:0
  // --ivtc-rate frame: woven video gives a frame a frame, not a field
  bool ivtc_frame_rate = false;
  bool evidence = true;  // measure the fields' evidence before the plugin
  bool strict = false;   // a file with decoding errors fails, writing no output
  bool quiet = false;    // neither progress, nor the report lines, nor the summary
  bool verbose = false;  // the decoder's warnings as well as its errors
  bool help = false;
  bool version = false;
  std::vector<ScriptArgument> arguments;
  BatchOptions batch;  // --batch DIR and what goes with it
};

// A command line that cannot be used; the runner exits with status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

CommandLine ParseCommandLine(const std::vector<std::string>& words);

const char* UsageText();

}  // namespace vorlith::runner
