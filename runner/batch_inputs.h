// The files of a batch and where each one's results go: the inputs given
// (files, folders searched for video files, and the lines of a list), and
// for each a path under the batch's folder at its place relative to the
// folder common to them all.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "batch_options.h"

namespace vorlith::runner {

struct BatchFile {
  std::string input;   // as given, or as found in a folder given
  std::string result;  // DIR/relative path: its results are this + ".csv", ".json", ...
};

// Whether a file found in a folder is video: a YUV4MPEG2 stream by its
// first bytes, a container FFmpeg reads by its signature, or a file that
// is not text and is named as video.
bool LooksLikeVideo(const std::string& path);

// The inputs in the order given: each file given, each folder's video
// files in the order of their paths, then the lines of `list` (when
// --batch-list was given; "-" reads `standard_input`). A file named twice
// (a.mkv, ./a.mkv) is taken once; the batch's own folder is never searched.
// Throws RunError for a list or folder that cannot be read.
std::vector<std::string> ListInputs(const BatchOptions& batch, std::istream& standard_input);

// The deepest folder that holds every input; "" where they share none (on
// Windows, inputs on two drives).
std::string CommonFolder(const std::vector<std::string>& inputs);

// Each input with the path of its results under `dir`: its path relative
// to `root`, or, for an input outside it, one made of its whole path.
std::vector<BatchFile> PlaceResults(const std::vector<std::string>& inputs, const std::string& dir,
                                    const std::string& root);

}  // namespace vorlith::runner
