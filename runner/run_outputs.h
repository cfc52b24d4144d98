// The outputs of a run, made before the input is told, so that one that
// cannot be made stops the run before any work is done: the frames
// (-o), the stats (--stats), the plot (--plot), the ffmpeg script that
// undoes the cadence (--ivtc) and the report lines (--reports). The files
// take the place of any files of their names only once the whole run has
// succeeded, all of them at once.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "clip_chain.h"
#include "output_names.h"
#include "run_stats.h"
#include "stream_files.h"
#include "y4m_writer.h"

namespace vorlith::runner {

// Where one output goes: standard output for "-", or a file
// (platform::OutputFile).
class Output {
 public:
  explicit Output(const std::string& path);

  int fd() const;
  // Writes what `write` puts on the stream as it comes, never holding the
  // whole text; a failure names `name`.
  void WriteText(const std::string& name, const std::function<void(std::ostream&)>& write) const;
  // The file, or null for standard output.
  platform::OutputFile* file();
  // Puts this file alone in place, once written: for a file kept apart from
  // a run's outputs (a batch's own records), which need not be replaced
  // together with others.
  void Commit();

 private:
  std::optional<platform::OutputFile> file_;
};

class RunOutputs {
 public:
  // Makes every output; throws when one cannot be made. Made before
  // anything takes the place of standard error, so that /dev/stderr is the
  // one the program was given.
  explicit RunOutputs(const OutputNames& names);

  // Checks that the chain's frames can be written as y4m, and writes the
  // header of the frames (-o). Throws RunError when they cannot be.
  void StartFrames(const ClipChain& chain);

  // The writer of the frames, or null without -o.
  media::Y4mWriter* frames_writer() { return writer_ ? &*writer_ : nullptr; }
  bool any() const { return frames_ || stats_csv_ || stats_json_ || plot_ || ivtc_ || reports_; }
  // Writes the stats, the plot, the script and the `report_lines`.
  void WriteStats(const insight::RunStats& stats, std::string_view report_lines);
  // Once everything is written: puts every file's bytes on the disk, which
  // may take long. Throws std::runtime_error naming the file when that
  // fails.
  void Finish();
  // Then puts every file in place at once (platform::PutInPlaceTogether);
  // false, leaving every name as it was, when a stop came before.
  bool PutInPlace();

 private:
  std::vector<platform::OutputFile*> Files();

  OutputNames names_;
  std::optional<Output> frames_;
  std::optional<media::Y4mWriter> writer_;
  std::optional<Output> stats_csv_, stats_json_, plot_, ivtc_, reports_;
};

}  // namespace vorlith::runner
