// How many threads a stream's decoder is given. On a machine of few cores
// the frames are decoded on one thread of the reader's while framehost
// scans the frame before on another (decode_ahead.h), so the decoder's own
// threads pay only where they shorten the decoding of a frame more than they
// take from the scan: a decoder that threads over whole frames (H.264,
// HEVC) gains on a large frame; one that threads only over the slices of a
// frame (MPEG-2, DV) at standard definition spends more on waking and
// joining its threads than the slices take, and decodes fastest alone.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vorlith::media {

// The thread count for `decoder` on frames of `width` x `height`: 1, or 0
// for as many as libavcodec takes the machine to have.
int DecoderThreads(const AVCodec& decoder, int width, int height);

}  // namespace vorlith::media
