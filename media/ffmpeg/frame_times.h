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

  // Whether a frame's duration strayed by half a frame or more from the
  // stated rate, and each frame's duration: the step to the next frame
  // where that can be measured, else the frame's own word (a stream
  // without timestamps, whose frames say how many fields they show), else
  // one frame at the stated rate. Where frames went missing unannounced
  // (`frames_dropped`: a damaged container drops what it cannot parse), a
  // step of a whole number of frames, two or more, is frames lost, not
  // time: it counts as one frame and says nothing of the rate.
  Timing timing(bool frames_dropped = false) const;

 private:
  // Counts the last frame added as lasting `units`; unknown when 0.
  void Close(std::int64_t units);
  // Whether `units` is a frame at the stated rate, within half a frame.
  bool KeepsRate(std::int64_t units) const;
  // Whether a step of `units` spans two or more whole frames at the stated
  // rate, within a quarter of a frame.
  bool SpansWholeFrames(std::int64_t units) const;

  double seconds_per_unit_;
  std::int64_t frame_duration_;
  std::int64_t jump_limit_;
  // The last frame added, not yet counted, while there is one.
  bool open_ = false;
  std::int64_t open_time_ = kNoTime;
  std::int64_t open_duration_ = 0;
  bool broken_ = false;
  Timing timing_;
  // Whether a step of two or more whole frames strayed, or anything else;
  // those steps' seconds beyond one frame each.
  bool gaps_strayed_ = false;
  bool others_strayed_ = false;
  double gap_seconds_ = 0;
};

}  // namespace vorlith::media
