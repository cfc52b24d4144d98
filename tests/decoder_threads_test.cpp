// The decoder's threads by codec and frame size (decoder_threads.h): one
// for a decoder that threads only over slices at standard definition,
// libavcodec's automatic count wherever whole frames are decoded at once or
// the frame is larger.
#include <gtest/gtest.h>

#include <string>

#include "decoder_threads.h"

namespace vorlith::testing {
namespace {

struct ThreadsCase {
  const char* decoder;
  int width;
  int height;
  int threads;
};

TEST(DecoderThreads, ByCodecAndFrameSize) {
  const ThreadsCase cases[] = {
      {"mpeg2video", 720, 480, 1},   {"mpeg2video", 720, 576, 1},  {"mpeg1video", 352, 240, 1},
      {"mpeg2video", 1920, 1080, 0}, {"mpeg2video", 1280, 720, 0}, {"h264", 720, 480, 0},
      {"h264", 1920, 1080, 0},       {"dvvideo", 720, 480, 0},     {"mpeg2video", 0, 0, 0},
  };
  for (const ThreadsCase& c : cases) {
    const AVCodec* decoder = avcodec_find_decoder_by_name(c.decoder);
    ASSERT_NE(decoder, nullptr) << c.decoder;
    EXPECT_EQ(media::DecoderThreads(*decoder, c.width, c.height), c.threads)
        << c.decoder << " " << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace vorlith::testing
