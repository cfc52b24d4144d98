/*
 * Pulls frames through the clip chain in order until the stream ends, a stop is requested or a
 * frame fails. For each frame it tells the listener which report lines to count, keeps the frame's
 * evidence and stream flags, writes the frame when there is a writer, and updates the progress
 * line. Any exception is caught and handed back with the count of finished frames.
 */
#include "frame_loop.h"

#include <string>

#include "frame_planes.h"
#include "run_error.h"
#include "stop_request.h"
#include "stream_flags.h"

namespace vorlith::runner {
namespace {

// Frame n: asked for, its report lines heard, its evidence and the stream's
// flags kept beside them, written.
void ProcessFrame(ClipChain& chain, int n, media::Y4mWriter* writer,
                  DebugChannelListener& listener) {
  // Admitted before the request, so the report lines the plugin sends while making frame n are
  // counted; n = 0 admits frame 0 alone.
  listener.AdmitFrames(n + 1);
  const PVideoFrame frame = chain.result->GetFrame(n, chain.environment.get());
  if (!frame) {
    throw RunError(chain.input_name + ": frame " + std::to_string(n) + ": " + chain.function->name +
                   " returned no frame");
  }
  const media::FrameInfo info = chain.source->TakeFrameInfo(n);
  listener.KeepEvidence(n, chain.evidence ? chain.evidence->EvidenceOf(n) : std::nullopt,
                        StreamFlagsOf(info.flags));
  if (writer) writer->WriteFrame(host::ReadablePlanes(*frame.get()).data(), info.parameters);
}

}  // namespace

FrameLoopEnd RunFrameLoop(ClipChain& chain, media::Y4mWriter* writer,
                          DebugChannelListener& listener) {
  const media::FrameStream& stream = chain.source->stream();
  const FrameTotal total = stream.frame_count() > 0
                               ? FrameTotal{stream.frame_count(), false}
                               : FrameTotal{stream.estimated_frame_count(), true};
  FrameLoopEnd end;
  try {
    for (; platform::StopRequested() == 0 && chain.source->HasFrame(end.frames); ++end.frames) {
      ProcessFrame(chain, end.frames, writer, listener);
      listener.Progress(end.frames + 1, total);
    }
  } catch (...) {
    // ++end.frames is skipped here, so a failure in frame 7 leaves frames at 7, the count finished
    // in full.
    end.failure = std::current_exception();
  }
  return end;
}

}  // namespace vorlith::runner
