/*
 * Serves a forward-only frame stream through the host's clip interface, holding at most one frame,
 * the last one read, in ahead_. HasFrame and GetFrame both read forward through ReadUpTo. ReadUpTo
 * queues each frame's FrameInfo, which TakeFrameInfo drains in order. GetFrame moves ahead_ out,
 * so each frame is handed out once.
 */
#include "stream_source_clip.h"

#include <climits>
#include <utility>

namespace vorlith::media {

StreamSourceClip::StreamSourceClip(host::Environment& env, std::unique_ptr<FrameStream> stream,
                                   std::string input_name)
    : env_(env),
      input_name_(std::move(input_name)),
      stream_(std::move(stream)),
      vi_(VideoInfoOf(stream_->format())) {
  // A count past what the host's frame numbers reach is no count at all.
  const std::int64_t count = stream_->frame_count();
  // A count above INT_MAX becomes 0, the same as an unknown count.
  vi_.num_frames = count <= INT_MAX ? static_cast<int>(count) : 0;
}

bool StreamSourceClip::HasFrame(int n) {
  return n >= 0 && (n < stream_->frames_read() || ReadUpTo(n));
}

bool StreamSourceClip::ReadUpTo(std::int64_t n) {
  while (stream_->frames_read() <= n) {
    ahead_ = nullptr;  // nobody asked for it; its buffer goes back to the pool
    FrameInfo info;
    PVideoFrame frame = stream_->ReadHostFrame(env_.frames(), &info);
    if (!frame) return false;
    infos_.push_back(std::move(info));
    ahead_ = std::move(frame);
  }
  return true;
}

PVideoFrame StreamSourceClip::GetFrame(int n, IScriptEnvironment* env) {
  const std::int64_t next = stream_->frames_read();
  if (n >= next) {
    if (!ReadUpTo(n)) {
      env->ThrowError("%s: there is no frame %d: the stream ends after %lld frames",
                      input_name_.c_str(), n, static_cast<long long>(stream_->frames_read()));
    }
  } else if (n < 0) {
    env->ThrowError("%s: there is no frame %d", input_name_.c_str(), n);
  } else if (n < next - 1 || !ahead_) {
    env->ThrowError(
        "%s: frame %d was read already and the stream is read forward only (the next frame is "
        "%lld)",
        input_name_.c_str(), n, static_cast<long long>(next));
  }
  return std::move(ahead_);
}

FrameInfo StreamSourceClip::TakeFrameInfo(int n) {
  FrameInfo taken;
  while (!infos_.empty() && infos_first_ <= n) {
    if (infos_first_ == n) taken = std::move(infos_.front());
    infos_.pop_front();
    ++infos_first_;
  }
  return taken;
}

bool StreamSourceClip::GetParity(int) {
  return stream_->format().field_order == FieldOrder::kTopFieldFirst;
}

}  // namespace vorlith::media
