#include "decoder_frames.h"

extern "C" {
#include <libavutil/buffer.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace vorlith::media {
namespace {

// The host aligns each plane to this, and so serves codecs that ask for no
// more.
constexpr int kHostAlignment = 64;
// Chroma rows are half as long as luma rows and aligned like them, so luma
// pitches are multiples of twice the alignment: what FFmpeg's own buffers
// keep too, which some codecs take for granted.
constexpr std::int64_t kLumaPitchMultiple = 2 * kHostAlignment;

bool IsPowerOfTwoUpTo(int value, int limit) {
  return value > 0 && value <= limit && (value & (value - 1)) == 0;
}

}  // namespace

// A host frame given to the decoder: its planes, and the size it was made
// for.
struct DecoderFrames::Buffer {
  DecoderFrames* owner;
  FhmFrame frame;
  std::int32_t width;
  std::int32_t height;
};

DecoderFrames::DecoderFrames(const FhmFrameCalls& calls) : calls_(calls) {}

void DecoderFrames::Attach(AVCodecContext* codec) {
  codec->opaque = this;
  codec->get_buffer2 = GetBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
  // Older libavcodec calls an application's get_buffer2 on the thread that
  // decodes only where it is told the call is thread-safe, which it is;
  // later ones always do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  codec->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

std::optional<FhmFrameRequest> DecoderFrames::RequestFor(const AVCodecContext& codec,
                                                         const AVFrame& frame) {
  const auto format = static_cast<AVPixelFormat>(frame.format);
  if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) return std::nullopt;
  // A codec without direct rendering must be given FFmpeg's own buffers.
  if ((codec.codec->capabilities & AV_CODEC_CAP_DR1) == 0) return std::nullopt;
  // The frame is asked for at the coded size, which may exceed the picture
  // (H.264's 1088 lines for 1080); the picture is the codec's size.
  FhmFrameRequest request{};
  request.width = codec.width > 0 && codec.width <= frame.width ? codec.width : frame.width;
  request.height = codec.height > 0 && codec.height <= frame.height ? codec.height : frame.height;
  if (request.width <= 0 || request.height <= 0 || request.width % 8 != 0) return std::nullopt;

  int width = frame.width;
  int height = frame.height;
  int alignment[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(const_cast<AVCodecContext*>(&codec), &width, &height, alignment);
  int largest = 0;
  for (int p = 0; p < 3; ++p) {
    if (!IsPowerOfTwoUpTo(alignment[p], kHostAlignment)) return std::nullopt;
    largest = std::max(largest, alignment[p]);
  }
  const std::int64_t pitch =
      (std::int64_t{width} + kLumaPitchMultiple - 1) / kLumaPitchMultiple * kLumaPitchMultiple;
  if (pitch > INT32_MAX || height <= 0) return std::nullopt;
  request.pitch[0] = static_cast<std::int32_t>(pitch);
  request.pitch[1] = request.pitch[2] = static_cast<std::int32_t>(pitch / 2);
  request.rows[0] = height;
  request.rows[1] = request.rows[2] = height / 2 + height % 2;
  // What libavcodec's own buffers leave after each plane for the reads and
  // writes of its optimised code past the last row.
  request.tail_bytes = 16 + largest - 1;
  return request;
}

int DecoderFrames::GetBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  auto& self = *static_cast<DecoderFrames*>(codec->opaque);
  const std::optional<FhmFrameRequest> request = RequestFor(*codec, *frame);
  FhmFrame host{};
  if (!request || self.calls_.new_frame(self.calls_.context, &*request, &host) == 0) {
    return avcodec_default_get_buffer2(codec, frame, flags);
  }
  // The buffer spans the frame's memory from its first plane to the tail
  // of its last, so that libavutil finds each plane in it.
  std::uint8_t* start = host.data[0];
  std::uint8_t* end = host.data[0];
  for (int p = 0; p < 3; ++p) {
    start = std::min(start, host.data[p]);
    end = std::max(end, host.data[p] + host.pitch[p] * request->rows[p] + request->tail_bytes);
  }
  auto* buffer = new (std::nothrow) Buffer{&self, host, request->width, request->height};
  AVBufferRef* reference =
      buffer != nullptr
          ? av_buffer_create(start, static_cast<std::size_t>(end - start), FreeBuffer, buffer, 0)
          : nullptr;
  if (reference != nullptr) {
    try {
      const std::lock_guard<std::mutex> lock(self.mutex_);
      self.buffers_.insert(buffer);
    } catch (...) {
      av_buffer_unref(&reference);  // frees the buffer and gives the frame back
      return AVERROR(ENOMEM);
    }
  } else {
    delete buffer;
    self.calls_.release_frame(self.calls_.context, host.handle);
    return AVERROR(ENOMEM);
  }
  frame->buf[0] = reference;
  for (int p = 0; p < 3; ++p) {
    frame->data[p] = host.data[p];
    frame->linesize[p] = static_cast<int>(host.pitch[p]);
  }
  frame->extended_data = frame->data;
  return 0;
}

void DecoderFrames::FreeBuffer(void* opaque, std::uint8_t* /*data*/) {
  auto* buffer = static_cast<Buffer*>(opaque);
  DecoderFrames& self = *buffer->owner;
  {
    const std::lock_guard<std::mutex> lock(self.mutex_);
    self.buffers_.erase(buffer);
  }
  self.calls_.release_frame(self.calls_.context, buffer->frame.handle);
  delete buffer;
}

std::optional<FhmFrame> DecoderFrames::HostFrameOf(const AVFrame& frame) const {
  if (frame.buf[0] == nullptr || frame.buf[1] != nullptr) return std::nullopt;
  const void* opaque = av_buffer_get_opaque(frame.buf[0]);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (buffers_.count(opaque) == 0) return std::nullopt;
  const Buffer& buffer = *static_cast<const Buffer*>(opaque);
  if (frame.width != buffer.width || frame.height != buffer.height) return std::nullopt;
  for (int p = 0; p < 3; ++p) {
    if (frame.data[p] != buffer.frame.data[p] || frame.linesize[p] != buffer.frame.pitch[p]) {
      return std::nullopt;
    }
  }
  return buffer.frame;
}

bool DecoderFrames::StillHeld(const AVFrame& frame) {
  return frame.buf[0] != nullptr && av_buffer_get_ref_count(frame.buf[0]) > 1;
}

}  // namespace vorlith::media
