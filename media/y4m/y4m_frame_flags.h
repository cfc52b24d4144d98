// The field flags of a YUV4MPEG2 frame: its stream's interlacing tag, or
// the frame's own I parameter where it has one ("FRAME Ixyz", as a stream
// of mixed interlacing, "Im", carries them).
#pragma once

#include <string_view>

#include "frame_stream.h"
#include "stream_format.h"

namespace vorlith::media {

// `parameters` are the frame's FRAME parameters, as the reader delivers
// them. An I parameter is "I" and three letters: how the frame is shown (t
// or b: that field first; T or B: the same, and that field shown again; 1,
// 2 or 3: a progressive frame shown once, twice or three times), how it
// was sampled (p progressive, i interlaced) and its chroma (p, i or ?). A
// malformed one is passed over, as the header's tag then says.
FrameFlags Y4mFrameFlags(FieldOrder stream_order, std::string_view parameters);

}  // namespace vorlith::media
