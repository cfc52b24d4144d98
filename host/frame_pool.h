// Frames of the host: 64-byte aligned rows, a pitch that covers the row size
// raised to a multiple of 64, and zero bytes between the row size and the
// pitch, so that every result is reproducible. Buffers of released frames
// are kept and handed out again, so that a steady stream of frame requests
// allocates no fresh memory.
//
// A decoder may decode straight into frames of the host: those are laid out
// with the room it asks for around their planes (DecoderRoom), and hold
// what it wrote there, past the row size too. A reader may hand over frames
// over memory of its own (FrameOver), whose rows lie as a y4m file stores
// them: their pitch is their row size, and they begin anywhere. Frames may
// be asked for from any thread; a frame's references are changed on one
// thread at a time.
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
  // A top-down 4:2:0 frame of `vi`'s size whose planes lie one after the
  // other from `data`, rows without padding, held by the returned reference
  // alone: memory the frame borrows, which `keeper` keeps until the frame is
  // released (a view of a file's pages, say), and which may be written
  // while the frame is held alone. Every row size must be a multiple of 8,
  // as the plugin's scan reads rows in whole blocks of 8 (and
  // std::invalid_argument otherwise): then no reader of the frame reaches
  // past a row.
  PVideoFrame FrameOver(const VideoInfo& vi, std::uint8_t* data, std::shared_ptr<void> keeper);
  // A frame of the same layout and content as `frame`, held by the returned
  // reference alone; for a frame over borrowed memory, a frame of the pool
  // of its size.
  PVideoFrame CopyOf(const VideoFrame& frame);

  // Frames handed out and not yet released, and buffers ever allocated.
  int LiveFrames() const;
  std::int64_t BuffersAllocated() const;

 private:
  struct Layout;
  struct State;
  class Frame;
  class BorrowedFrame;
  PVideoFrame NewFrameOf(const Layout& layout);

  // Shared with every frame handed out, so a frame may outlive the pool.
  std::shared_ptr<State> state_;
};

}  // namespace vorlith::host
