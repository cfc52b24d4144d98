#include "frame_pool.h"

#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorlith::host {
namespace {

constexpr std::size_t kRowAlignment = 64;
// Released buffers kept per layout; more than a few in flight is unusual.
constexpr std::size_t kKeptPerLayout = 8;

struct PlaneShape {
  int row_size;
  int height;
  std::size_t pitch;
  std::size_t rows;  // rows of memory, at least `height`
};

std::size_t Aligned(std::size_t size) { return (size + kRowAlignment - 1) & ~(kRowAlignment - 1); }

}  // namespace

struct FramePool::Layout {
  int pixel_type;
  int width;
  int height;
  RowOrder order;
  std::optional<DecoderRoom> room;
  auto operator<=>(const Layout&) const = default;

  // The planes of a frame: luma and two chroma planes halved both ways,
  // rounding up, for 4:2:0; one plane of whole pixels for packed types.
  std::vector<PlaneShape> Planes() const {
    const VideoInfo vi{.width = width, .height = height, .pixel_type = pixel_type};
    std::vector<PlaneShape> planes;
    if (vi.IsYV12()) {
      planes = {{width, height, 0, 0}, {(width + 1) / 2, (height + 1) / 2, 0, 0}};
      planes.push_back(planes[1]);
    } else {
      const int bytes_per_pixel = vi.Is(VideoInfo::CS_YUY2)    ? 2
                                  : vi.Is(VideoInfo::CS_BGR24) ? 3
                                  : vi.Is(VideoInfo::CS_BGR32) ? 4
                                                               : 1;
      planes = {{width * bytes_per_pixel, height, 0, 0}};
    }
    for (std::size_t p = 0; p < planes.size(); ++p) {
      PlaneShape& plane = planes[p];
      plane.pitch = room ? static_cast<std::size_t>(room->pitch[p])
                         : Aligned(static_cast<std::size_t>(plane.row_size));
      plane.rows =
          room ? static_cast<std::size_t>(room->rows[p]) : static_cast<std::size_t>(plane.height);
    }
    return planes;
  }
  std::size_t TailBytes() const { return room ? static_cast<std::size_t>(room->tail_bytes) : 0; }
};

struct FramePool::State {
  // Frames are asked for from any thread, and given back on others.
  std::mutex mutex;
  std::map<Layout, std::vector<std::unique_ptr<Frame>>> released;
  int live = 0;
  std::int64_t allocated = 0;
};

class FramePool::Frame : public VideoFrame {
 public:
  Frame(std::shared_ptr<State> pool, const Layout& layout)
      : pool_(std::move(pool)), layout_(layout) {
    const std::vector<PlaneShape> shapes = layout.Planes();
    // Each plane starts aligned, after the one before and its tail bytes.
    std::vector<std::size_t> offsets;
    std::size_t size = 0;
    for (const PlaneShape& shape : shapes) {
      offsets.push_back(Aligned(size));
      size = offsets.back() + shape.pitch * shape.rows + layout.TailBytes();
    }
    size_ = size == 0 ? kRowAlignment : Aligned(size);
    buffer_ = static_cast<std::uint8_t*>(::operator new (size_, std::align_val_t{kRowAlignment}));
    std::memset(buffer_, 0, size_);
    ++pool_->allocated;

    for (std::size_t p = 0; p < shapes.size(); ++p) {
      const int pitch = static_cast<int>(shapes[p].pitch);
      Plane& plane = planes_[p];
      plane.row_size = shapes[p].row_size;
      plane.height = shapes[p].height;
      std::uint8_t* base = buffer_ + offsets[p];
      const bool bottom_up = layout.order == RowOrder::kBottomUp && plane.height > 0;
      plane.pitch = bottom_up ? -pitch : pitch;
      plane.top = bottom_up ? base + static_cast<std::ptrdiff_t>(pitch) * (plane.height - 1) : base;
    }
  }
  ~Frame() override { ::operator delete (buffer_, std::align_val_t{kRowAlignment}); }

  const Layout& layout() const { return layout_; }

  // Zeroes the bytes past the row size, which a painting filter or a
  // decoder may have set.
  void ClearPadding() {
    for (const Plane& plane : planes_) {
      const int stride = plane.pitch < 0 ? -plane.pitch : plane.pitch;
      for (int r = 0; r < plane.height; ++r) {
        std::memset(plane.top + static_cast<std::ptrdiff_t>(r) * plane.pitch + plane.row_size, 0,
                    static_cast<std::size_t>(stride - plane.row_size));
      }
    }
  }

  void CopyContentFrom(const VideoFrame& source) {
    for (int p = 0; p < 3; ++p) {
      const int id = p == 0 ? PLANAR_Y : p == 1 ? PLANAR_U : PLANAR_V;
      const Plane& plane = planes_[p];
      for (int r = 0; r < plane.height; ++r) {
        std::memcpy(plane.top + static_cast<std::ptrdiff_t>(r) * plane.pitch,
                    source.GetReadPtr(id) + static_cast<std::ptrdiff_t>(r) * source.GetPitch(id),
                    static_cast<std::size_t>(plane.row_size));
      }
    }
  }

 protected:
  void Recycle() override {
    // Keeping the pool state alive until this frame is handed back.
    std::shared_ptr<State> pool = std::move(pool_);
    const std::lock_guard<std::mutex> lock(pool->mutex);
    --pool->live;
    // NewFrame made this layout's list with room reserved, so keeping the
    // frame allocates nothing here, where nothing may throw.
    std::vector<std::unique_ptr<Frame>>& kept = pool->released.find(layout_)->second;
    if (kept.size() < kKeptPerLayout) {
      kept.emplace_back(this);
    } else {
      delete this;
    }
  }

 private:
  friend class FramePool;

  std::shared_ptr<State> pool_;
  Layout layout_;
  std::uint8_t* buffer_ = nullptr;
  std::size_t size_ = 0;
  // Whether the frame was handed out before.
  bool handed_out_ = false;
};

// A frame over memory that somebody else owns: nothing of it returns to the
// pool, and releasing it releases the memory's keeper.
class FramePool::BorrowedFrame : public VideoFrame {
 public:
  BorrowedFrame(std::shared_ptr<State> pool, const Layout& layout, std::uint8_t* data,
                std::shared_ptr<void> keeper)
      : pool_(std::move(pool)), layout_(layout), keeper_(std::move(keeper)) {
    const std::vector<PlaneShape> shapes = layout.Planes();
    for (std::size_t p = 0; p < shapes.size(); ++p) {
      planes_[p] = {data, shapes[p].row_size, shapes[p].row_size, shapes[p].height};
      data +=
          static_cast<std::size_t>(shapes[p].row_size) * static_cast<std::size_t>(shapes[p].height);
    }
  }

  // The layout of a frame of the pool of the same size.
  const Layout& layout() const { return layout_; }

 protected:
  void Recycle() override {
    {
      const std::lock_guard<std::mutex> lock(pool_->mutex);
      --pool_->live;
    }
    delete this;
  }

 private:
  std::shared_ptr<State> pool_;
  Layout layout_;
  std::shared_ptr<void> keeper_;
};

FramePool::FramePool() : state_(std::make_shared<State>()) {}
FramePool::~FramePool() = default;

PVideoFrame FramePool::NewFrame(const VideoInfo& vi, RowOrder order) {
  if (vi.width < 0 || vi.height < 0) throw std::invalid_argument("frame size is negative");
  return NewFrameOf({vi.pixel_type, vi.width, vi.height, order, std::nullopt});
}

PVideoFrame FramePool::NewDecoderFrame(const VideoInfo& vi, const DecoderRoom& room) {
  const Layout layout{vi.pixel_type, vi.width, vi.height, RowOrder::kTopDown, room};
  if (!vi.IsYV12() || vi.width <= 0 || vi.height <= 0) {
    throw std::invalid_argument("a decoder's frame is 4:2:0 and not empty");
  }
  // Each plane fits its room, and the whole frame fits in memory.
  std::size_t size = 0;
  const std::vector<PlaneShape> planes = layout.Planes();
  for (std::size_t p = 0; p < planes.size(); ++p) {
    const PlaneShape& plane = planes[p];
    if (room.pitch[p] < plane.row_size || room.pitch[p] % kRowAlignment != 0 ||
        room.rows[p] < plane.height || room.tail_bytes < 0) {
      throw std::invalid_argument("the room asked for does not hold the frame's planes");
    }
    const std::size_t limit = std::numeric_limits<std::size_t>::max() / 4;
    if (plane.rows > limit / plane.pitch) throw std::bad_alloc();
    size += plane.pitch * plane.rows + layout.TailBytes() + kRowAlignment;
    if (size > limit) throw std::bad_alloc();
  }
  return NewFrameOf(layout);
}

PVideoFrame FramePool::FrameOver(const VideoInfo& vi, std::uint8_t* data,
                                 std::shared_ptr<void> keeper) {
  const Layout layout{vi.pixel_type, vi.width, vi.height, RowOrder::kTopDown, std::nullopt};
  if (!vi.IsYV12() || vi.width <= 0 || vi.height <= 0) {
    throw std::invalid_argument("a frame over borrowed memory is 4:2:0 and not empty");
  }
  for (const PlaneShape& plane : layout.Planes()) {
    if (plane.row_size % 8 != 0) {
      throw std::invalid_argument("a frame over borrowed memory has rows of whole blocks of 8");
    }
  }
  auto frame = std::make_unique<BorrowedFrame>(state_, layout, data, std::move(keeper));
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->live;
  }
  return PVideoFrame(frame.release());
}

PVideoFrame FramePool::NewFrameOf(const Layout& layout) {
  std::unique_ptr<Frame> frame;
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::unique_ptr<Frame>>& kept = state_->released[layout];
    kept.reserve(kKeptPerLayout);
    if (!kept.empty()) {
      frame = std::move(kept.back());
      kept.pop_back();
      frame->pool_ = state_;
    } else {
      frame = std::make_unique<Frame>(state_, layout);
    }
    ++state_->live;
  }
  // A recycled frame carries what its last holder wrote past its rows; a
  // fresh one is zeroed whole.
  if (frame->handed_out_) frame->ClearPadding();
  frame->handed_out_ = true;
  return PVideoFrame(frame.release());
}

PVideoFrame FramePool::CopyOf(const VideoFrame& source) {
  const Layout* layout = nullptr;
  if (const auto* original = dynamic_cast<const Frame*>(&source)) layout = &original->layout();
  if (const auto* borrowed = dynamic_cast<const BorrowedFrame*>(&source)) {
    layout = &borrowed->layout();
  }
  if (layout == nullptr) throw std::invalid_argument("frame was not made by a frame pool");
  PVideoFrame copy = NewFrameOf(*layout);
  static_cast<Frame*>(copy.get())->CopyContentFrom(source);
  return copy;
}

int FramePool::LiveFrames() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->live;
}

std::int64_t FramePool::BuffersAllocated() const {
  const std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->allocated;
}

}  // namespace vorlith::host
