// What a frame record keeps (insight::StreamFlags) of the input's word on a
// frame's fields, as the media layer read it from the decoder or the y4m
// stream.
#pragma once

#include <cstdint>

#include "frame_stream.h"

namespace vorlith::runner {

std::uint8_t StreamFlagsOf(const media::FrameFlags& flags);

}  // namespace vorlith::runner
