#include "frame_record.h"

namespace vorlith::insight {

void FrameRecords::Extend(std::int64_t frames) {
  while (static_cast<std::int64_t>(blocks_.size()) * kBlock < frames) {
    blocks_.push_back(std::make_unique<std::array<FrameRecord, kBlock>>());
  }
  if (frames > size_) size_ = frames;
}

}  // namespace vorlith::insight
