// The clips a run pulls its frames through: the source clip that reads the
// input, the filter that measures each frame's field evidence on the way
// (unless the command line leaves it out), and the clip that the plugin's
// script function makes of that.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "environment.h"
#include "evidence_filter.h"
#include "input_stream.h"
#include "plugin_interface.h"
#include "stream_source_clip.h"

namespace vorlith::runner {

struct ClipChain {
  std::string input_name;  // "stdin" for standard input; begins the messages
  // Declared before the clips, so that it outlives them.
  std::unique_ptr<host::Environment> environment;
  const host::RegisteredFunction* function = nullptr;
  std::vector<host::Argument> named;          // the function's NAME=VALUE arguments
  media::StreamSourceClip* source = nullptr;  // held by source_clip
  PClip source_clip;
  EvidenceFilter* evidence = nullptr;  // held by evidence_clip; none with --no-evidence
  PClip evidence_clip;
  PClip result;  // the function's clip, whose frames the run asks for

  // The th the plugin reports against: the one given, or else Vorlith's
  // default; none for another function that was given none, whose default
  // framehost cannot know.
  std::optional<int> Threshold() const;
};

// Loads the plugin, types the script arguments, opens the input on
// `input_fd` as a stream of frames, and calls the function on it. Throws
// RunError (or UsageError for a function or arguments the plugin does not
// have) naming what failed.
ClipChain BuildClipChain(const CommandLine& line, int input_fd, const std::string& input_name,
                         const InputOptions& input);

}  // namespace vorlith::runner
