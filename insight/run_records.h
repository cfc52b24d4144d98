// The records of a run's frames as the cadence steps read them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frame_record.h"

namespace vorlith::insight {

// The records of frames 0 to size() - 1 of a run; a frame the table does not
// reach has an empty record (not reported, not measured).
class RunRecords {
 public:
  RunRecords(const FrameRecords& records, std::int64_t frames)
      : records_(records), frames_(std::max<std::int64_t>(frames, 0)) {}
  std::size_t size() const { return static_cast<std::size_t>(frames_); }
  const FrameRecord& operator[](std::size_t f) const {
    static const FrameRecord kEmpty;
    const auto frame = static_cast<std::int64_t>(f);
    return frame < records_.size() ? records_[frame] : kEmpty;
  }

 private:
  const FrameRecords& records_;
  std::int64_t frames_;
};

}  // namespace vorlith::insight
