// The outputs of a run, made before any frame is asked for, so that one
// that cannot be made stops the run before any work is done: the frames
// (-o), the stats (--stats), the plot (--plot), the ffmpeg script that
// undoes the cadence (--ivtc) and the report lines (--reports). Each file
// takes the place of any file of its name only once the whole run has
// succeeded.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "clip_chain.h"
#include "output_names.h"
#include "run_stats.h"
#include "stream_files.h"
#include "y4m_writer.h"

namespace vorlith::runner {

// Where one output goes: standard output, or a file written beside its name
// and renamed into place by Commit.
class Output {
 public:
  // `what` names what goes there, for the message when standard output was
  // closed: writing into the null device put there at start would be a
  // success that wrote nothing.
  Output(const std::string& path, bool stdout_was_closed, const std::string& what);

  int fd() const;
  // Writes what `write` puts on the stream as it comes, never holding the
  // whole text; a failure names `name`.
  void WriteText(const std::string& name, const std::function<void(std::ostream&)>& write) const;
  void Commit();

 private:
  std::optional<platform::OutputFile> file_;
};

class RunOutputs {
 public:
  // Throws RunError for frames that cannot be written as y4m, or an output
  // that cannot be made.
  RunOutputs(const OutputNames& names, const ClipChain& chain, bool stdout_was_closed);

  // The writer of the frames, or null without -o.
  media::Y4mWriter* frames_writer() { return writer_ ? &*writer_ : nullptr; }
  bool any() const { return frames_ || stats_csv_ || stats_json_ || plot_ || ivtc_ || reports_; }
  // Writes the stats, the plot, the script and the `report_lines`.
  void WriteStats(const insight::RunStats& stats, std::string_view report_lines);
  // Puts every output in place.
  void Commit();

 private:
  OutputNames names_;
  std::optional<Output> frames_;
  std::optional<media::Y4mWriter> writer_;
  std::optional<Output> stats_csv_, stats_json_, plot_, ivtc_, reports_;
};

}  // namespace vorlith::runner
