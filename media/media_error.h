// The one error type of the media layer: bad or cut-short input, a file
// that holds no video that can be read, and input or output that the
// operating system refused.
#pragma once

#include <stdexcept>
#include <string_view>

namespace vorlith::media {

class MediaError : public std::runtime_error {
 public:
  // The message is one line, "<source>: <problem>", where `source` names the
  // input or output (a file path, "stdin" or "stdout").
  MediaError(std::string_view source, std::string_view problem);
  // A message in that form already, as framehost's FFmpeg module tells it.
  explicit MediaError(std::string_view message);
};

}  // namespace vorlith::media
