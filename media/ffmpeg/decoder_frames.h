// Lets a decoder decode straight into the host's frames: its get_buffer2
// asks the host for a frame with the room that the codec needs around the
// picture (the aligned size that avcodec_align_dimensions2 gives, pitches
// aligned as it asks, and bytes past each plane that its optimised code
// reads or writes), so that no decoded frame has to be copied. A frame the
// decoder still holds as a reference is then shared with the host, which
// copies it before anything writes into it.
//
// Only 8-bit 4:2:0 frames whose width is a multiple of 8 go into the host's
// frames: the scan reads whole groups of 8 samples, so in a row of another
// width it reads bytes past the row's end, which the host keeps zero and a
// decoder may write. Other frames take FFmpeg's own buffers and are copied.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <mutex>
#include <optional>
#include <unordered_set>

#include "ffmpeg_module_interface.h"

namespace vorlith::media {

class DecoderFrames {
 public:
  // `calls` must outlive this object, which must outlive the decoder.
  explicit DecoderFrames(const FhmFrameCalls& calls);
  DecoderFrames(const DecoderFrames&) = delete;
  DecoderFrames& operator=(const DecoderFrames&) = delete;

  // Makes `codec`, not yet opened, decode into the host's frames.
  void Attach(AVCodecContext* codec);

  // The host's frame that `frame` shows, where it shows one whole: decoded
  // into a frame of the host's, its planes where the host's frame has them
  // and of the size that frame was made for (not cropped, say). Its handle
  // is the decoder's reference, which the caller may share.
  std::optional<FhmFrame> HostFrameOf(const AVFrame& frame) const;
  // Whether anyone but `frame` refers to the memory it was decoded into:
  // the decoder, which still holds it as a reference.
  static bool StillHeld(const AVFrame& frame);

  const FhmFrameCalls& calls() const { return calls_; }

 private:
  struct Buffer;
  static int GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
  static void FreeBuffer(void* opaque, std::uint8_t* data);
  // The request for a frame that `codec` asks for in `frame`, or none
  // where the host's frames do not serve.
  static std::optional<FhmFrameRequest> RequestFor(const AVCodecContext& codec,
                                                   const AVFrame& frame);

  const FhmFrameCalls& calls_;
  // The buffers given to the decoder and not yet freed.
  mutable std::mutex mutex_;
  std::unordered_set<const void*> buffers_;
};

}  // namespace vorlith::media
