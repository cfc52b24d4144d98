// The files a run is asked to write, named from the command line and
// checked before anything is read: none may be the input, none a standard
// stream that was closed, and no two may be one file, however they are
// spelled ("-", /dev/stdout, a link, another path to the directory).
#pragma once

#include <string>

#include "command_line.h"
#include "stream_files.h"

namespace vorlith::runner {

// Each is empty when not asked for, "-" for standard output.
struct OutputNames {
  std::string frames;      // -o
  std::string stats_csv;   // --stats FILE: FILE.csv (never standard output)
  std::string stats_json;  // --stats FILE: FILE.json, or "-"
  std::string plot;        // --plot
  std::string ivtc;        // --ivtc
  std::string reports;     // --reports
};

// Throws RunError for an output that is the file open on `input_fd` or a
// standard stream in `closed`, and UsageError for two outputs that are one
// file.
OutputNames NameOutputs(const CommandLine& line, int input_fd,
                        const platform::ClosedStandardStreams& closed);

// How messages name an output: "stdout" for "-".
std::string DisplayName(const std::string& name);

}  // namespace vorlith::runner
