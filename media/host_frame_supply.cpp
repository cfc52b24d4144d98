/*
 * Lends framehost's FFmpeg module host frames through three callbacks that share this object as
 * their context. NewFrame takes a frame from the pool and hands out a heap-held reference as its
 * handle. ShareFrame makes another handle to the same frame, and ReleaseFrame only queues a
 * handle. Collect deletes the queued handles, and Adopt turns one handle back into a plain
 * reference for the caller. A mutex guards the queue and the count of outstanding handles.
 */
#include "host_frame_supply.h"

#include <memory>

#include "frame_planes.h"

namespace vorlith::media {

HostFrameSupply::HostFrameSupply() : calls_{this, NewFrame, ShareFrame, ReleaseFrame} {}

HostFrameSupply::~HostFrameSupply() { Collect(); }

PVideoFrame* HostFrameSupply::NewHandle(PVideoFrame frame) {
  auto handle = std::make_unique<PVideoFrame>(std::move(frame));
  const std::lock_guard<std::mutex> lock(mutex_);
  // Reserving before counting lets ReleaseFrame's push_back put a handle aside without allocating;
  // if reserve throws, the unique_ptr frees the handle and the count stays as it was.
  released_.reserve(handles_ + 1);
  ++handles_;
  return handle.release();
}

std::int32_t HostFrameSupply::NewFrame(void* context, const FhmFrameRequest* request,
                                       FhmFrame* frame) {
  auto& self = *static_cast<HostFrameSupply*>(context);
  try {
    VideoInfo vi;
    vi.width = request->width;
    vi.height = request->height;
    vi.pixel_type = VideoInfo::CS_I420;
    PVideoFrame made;
    // A first pitch of 0 means the request states no layout, so a plain pool frame serves;
    // otherwise the frame is built to the decoder's pitches, rows and tail bytes.
    if (request->pitch[0] == 0) {
      made = self.pool_.NewFrame(vi);
    } else {
      host::DecoderRoom room;
      for (int p = 0; p < 3; ++p) {
        room.pitch[p] = request->pitch[p];
        room.rows[p] = request->rows[p];
      }
      room.tail_bytes = request->tail_bytes;
      made = self.pool_.NewDecoderFrame(vi, room);
    }
    const auto planes = host::WritablePlanes(made);
    for (int p = 0; p < 3; ++p) {
      frame->data[p] = planes[p].data;
      frame->pitch[p] = planes[p].pitch;
    }
    frame->handle = self.NewHandle(std::move(made));
    return 1;
  } catch (...) {
    // No frame: the module takes memory of its own, or fails.
    return 0;
  }
}

void* HostFrameSupply::ShareFrame(void* context, void* handle) {
  auto& self = *static_cast<HostFrameSupply*>(context);
  try {
    return self.NewHandle(*static_cast<PVideoFrame*>(handle));
  } catch (...) {
    return nullptr;
  }
}

void HostFrameSupply::ReleaseFrame(void* context, void* handle) {
  auto& self = *static_cast<HostFrameSupply*>(context);
  const std::lock_guard<std::mutex> lock(self.mutex_);
  self.released_.push_back(static_cast<PVideoFrame*>(handle));
}

PVideoFrame HostFrameSupply::Adopt(void* handle) {
  auto* held = static_cast<PVideoFrame*>(handle);
  PVideoFrame frame = std::move(*held);
  delete held;
  const std::lock_guard<std::mutex> lock(mutex_);
  --handles_;
  return frame;
}

void HostFrameSupply::Collect() {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (PVideoFrame* held : released_) delete held;
  handles_ -= released_.size();
  released_.clear();
}

}  // namespace vorlith::media
