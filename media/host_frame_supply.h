// The host's frames for framehost's FFmpeg module: the frame calls of its
// interface (ffmpeg_module_interface.h) over a frame pool of their own, so
// that the module's decoder decodes straight into the host's frames.
//
// The decoder asks for frames and gives them back from any of its threads.
// A frame's references, though, change without locks (plugin_interface.h),
// so those that come back are only put aside there, and dropped by Collect
// on the thread that reads the stream, where every other reference to the
// host's frames changes. Until then a frame the decoder gave back stays
// shared.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "ffmpeg_module_interface.h"
#include "frame_pool.h"
#include "plugin_interface.h"

namespace vorlith::media {

class HostFrameSupply {
 public:
  HostFrameSupply();
  // Collects what came back; the module's frames must all be back by now.
  ~HostFrameSupply();
  HostFrameSupply(const HostFrameSupply&) = delete;
  HostFrameSupply& operator=(const HostFrameSupply&) = delete;

  const FhmFrameCalls& calls() const { return calls_; }

  // The frame of `handle`, a reference that the module handed over, which
  // the caller takes over.
  PVideoFrame Adopt(void* handle);
  // Drops the references given back since the last call.
  void Collect();

  // Frames handed out by the supply and not yet released by all holders.
  int LiveFrames() const { return pool_.LiveFrames(); }

 private:
  static std::int32_t NewFrame(void* context, const FhmFrameRequest* request, FhmFrame* frame);
  static void* ShareFrame(void* context, void* handle);
  static void ReleaseFrame(void* context, void* handle);
  // A handle for `frame`, with room kept to put it aside when it comes back.
  PVideoFrame* NewHandle(PVideoFrame frame);

  host::FramePool pool_;
  FhmFrameCalls calls_;
  std::mutex mutex_;
  // The references given back and not yet dropped, and how many handles
  // are out, for which `released_` keeps room: putting one aside never
  // allocates.
  std::vector<PVideoFrame*> released_;
  std::size_t handles_ = 0;
};

}  // namespace vorlith::media
