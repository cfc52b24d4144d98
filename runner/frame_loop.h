// The frames of a run, pulled one at a time through the clip chain in
// order, each written out as it comes.
#pragma once

#include <exception>

#include "clip_chain.h"
#include "debug_channel_listener.h"
#include "y4m_writer.h"

namespace vorlith::runner {

struct FrameLoopEnd {
  int frames = 0;              // processed in full
  std::exception_ptr failure;  // what stopped the loop before the stream's end, if anything
};

// Asks for frame after frame until the stream ends, a stop is requested
// or a frame fails; writes each with `writer` when there is one. The
// stream says where it ends: a filter may take any frames it likes.
FrameLoopEnd RunFrameLoop(ClipChain& chain, media::Y4mWriter* writer,
                          DebugChannelListener& listener);

}  // namespace vorlith::runner
