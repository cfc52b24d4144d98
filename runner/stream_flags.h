// What a stream says of a frame's fields, as the record of the frame keeps
// it (insight::StreamFlags): from the y4m header's interlacing tag, which the
// FFmpeg reader also fills from the stream's field order, and for a header
// of mixed interlacing from the frame's own FRAME parameters.
#pragma once

#include <cstdint>
#include <string_view>

#include "y4m_header.h"

namespace vorlith::runner {

std::uint8_t StreamFlagsOf(const media::Y4mHeader& header, std::string_view frame_parameters);

}  // namespace vorlith::runner
