// The times of a stream's frames, taken one by one as they are delivered:
// whether they strayed from the stream's rate, and how long the frames
// lasted, from which their true average rate follows. Timestamps are plain
// numbers here; anything may come from a file, so no step between two of
// them overflows.
#pragma once

#include <climits>
#include <cstdint>

#include "frame_stream.h"
#include "stream_format.h"

namespace vorlith::media {

class FrameTimes {
 public:
  // A timestamp the frame does not have (FFmpeg's AV_NOPTS_VALUE).
  static constexpr std::int64_t kNoTime = INT64_MIN;

  // Timestamps count `time_base` seconds. `frame_duration` is one frame at
  // the stream's stated rate in those units, 0 where unknown. A step that
  // does not go forward, or one of more than `jump_limit` units (where that
  // is not 0), is a break in the timestamps, as a broadcast's splice makes,
  // not time that passed.
  FrameTimes(Ratio time_base, std::int64_t frame_duration, std::int64_t jump_limit);

  // The next frame: it starts at `timestamp` and, by its own word, lasts
  // `duration` units (0 where it does not say).
  void Add(std::int64_t timestamp, std::int64_t duration);
  // Frames went missing since the last one: the step over them says
  // nothing of the rate.
  void Break();

  // Whether a step between frames strayed by half a frame or more from the
  // stated rate, and each frame's duration: the step to the next frame
  // where that can be measured, else the frame's own word, else one frame
  // at the stated rate.
  Timing timing() const;

 private:
  // Counts the last frame added as lasting `units`; unknown when 0.
  void Close(std::int64_t units);

  double seconds_per_unit_;
  std::int64_t frame_duration_;
  std::int64_t jump_limit_;
  // The last frame added, not yet counted, while there is one.
  bool open_ = false;
  std::int64_t open_time_ = kNoTime;
  std::int64_t open_duration_ = 0;
  bool broken_ = false;
  Timing timing_;
};

}  // namespace vorlith::media
