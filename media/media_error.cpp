/*
 * Builds the one-line message, joining source and problem with ": ", or takes a ready message as
 * it is.
 */
#include "media_error.h"

#include <string>

namespace vorlith::media {

MediaError::MediaError(std::string_view source, std::string_view problem)
    : std::runtime_error(std::string(source) + ": " + std::string(problem)) {}

MediaError::MediaError(std::string_view message) : std::runtime_error(std::string(message)) {}

}  // namespace vorlith::media
