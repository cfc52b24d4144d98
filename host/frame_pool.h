// Frames of the host: 64-byte aligned rows, a pitch that covers the row size
// raised to a multiple of 64, and zero bytes between the row size and the
// pitch, so that every result is reproducible. Buffers of released frames
// are kept and handed out again, so that a steady stream of frame requests
// allocates no fresh memory.
//
// A decoder may decode straight into frames of the host: those are laid out
// with the room it asks for around their planes (DecoderRoom), and hold
// what it wrote there, past the row size too. Frames may be asked for from
// any thread; a frame's references are changed on one thread at a time.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <memory>

#include "plugin_interface.h"

namespace vorlith::host {

enum class RowOrder { kTopDown, kBottomUp };

// What a decoder writing into a 4:2:0 frame needs around its planes (Y, U,
// V): each plane's pitch, a multiple of 64 at least the row size, and the
// rows it holds, at least the plane's height; and bytes after each plane's
// last row that it may read or write.
struct DecoderRoom {
  std::array<std::int32_t, 3> pitch{};
  std::array<std::int32_t, 3> rows{};
  std::int32_t tail_bytes = 0;
  auto operator<=>(const DecoderRoom&) const = default;
};

class FramePool {
 public:
  FramePool();
  ~FramePool();
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;

  // A frame for the size and pixel type of `vi`, held by the returned
  // reference alone. Sample bytes are unspecified; padding bytes are zero.
  // Bottom-up frames store their rows at falling addresses (negative pitch).
  PVideoFrame NewFrame(const VideoInfo& vi, RowOrder order = RowOrder::kTopDown);
  // A top-down 4:2:0 frame of `vi`'s size laid out with `room`, held by the
  // returned reference alone; std::invalid_argument for another pixel type
  // or room that does not hold the planes.
  PVideoFrame NewDecoderFrame(const VideoInfo& vi, const DecoderRoom& room);
  // A frame of the same layout and content as `frame`, held by the returned
  // reference alone.
  PVideoFrame CopyOf(const VideoFrame& frame);

  // Frames handed out and not yet released, and buffers ever allocated.
  int LiveFrames() const;
  std::int64_t BuffersAllocated() const;

 private:
  struct Layout;
  struct State;
  class Frame;
  PVideoFrame NewFrameOf(const Layout& layout);

  // Shared with every frame handed out, so a frame may outlive the pool.
  std::shared_ptr<State> state_;
};

}  // namespace vorlith::host
