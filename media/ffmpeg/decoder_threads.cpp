#include "decoder_threads.h"

namespace vorlith::media {
namespace {

// Standard definition at most: 720x576, a PAL DVD's or DV frame.
constexpr int kStandardDefinitionPixels = 720 * 576;

}  // namespace

int DecoderThreads(const AVCodec& decoder, int width, int height) {
  const bool whole_frames = (decoder.capabilities & AV_CODEC_CAP_FRAME_THREADS) != 0;
  const bool standard_definition =
      width > 0 && height > 0 && static_cast<long>(width) * height <= kStandardDefinitionPixels;
  return !whole_frames && standard_definition ? 1 : 0;
}

}  // namespace vorlith::media
