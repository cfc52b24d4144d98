/*
 * Turns the timestamps of delivered frames into a frame count and a total of seconds, and flags
 * when a measured step strays half a frame or more from the stated rate. Each Add closes the frame
 * still open and opens the new one. The closed frame lasts the forward step to the new timestamp
 * where that can be measured. Break makes the next step unmeasurable, and timing() closes a copy
 * so the open frame counts without changing this object.
 */
#include "frame_times.h"

namespace vorlith::media {

FrameTimes::FrameTimes(Ratio time_base, std::int64_t frame_duration, std::int64_t jump_limit)
    : seconds_per_unit_(time_base.denominator > 0
                            ? static_cast<double>(time_base.numerator) / time_base.denominator
                            : 0.0),
      frame_duration_(frame_duration > 0 ? frame_duration : 0),
      jump_limit_(jump_limit > 0 ? jump_limit : 0) {}

void FrameTimes::Add(std::int64_t timestamp, std::int64_t duration) {
  if (open_) {
    std::int64_t step = 0;
    const bool measured = !broken_ && timestamp != kNoTime && open_time_ != kNoTime &&
                          !__builtin_sub_overflow(timestamp, open_time_, &step) && step > 0 &&
                          (jump_limit_ == 0 || step <= jump_limit_);
    if (measured && frame_duration_ > 0) {
      // Both positive: the difference cannot overflow, nor can the half.
      const std::int64_t off =
          step > frame_duration_ ? step - frame_duration_ : frame_duration_ - step;
      // The threshold is half a frame, rounded up: for 1001 units it is 1001 - 500 = 501, so a
      // step of 500 or 1502 counts as varied.
      if (off >= frame_duration_ - frame_duration_ / 2) timing_.varied = true;
    }
    Close(measured ? step : 0);
  }
  open_ = true;
  open_time_ = timestamp;
  open_duration_ = duration > 0 ? duration : 0;
  broken_ = false;
}

void FrameTimes::Break() { broken_ = true; }

void FrameTimes::Close(std::int64_t units) {
  // An unmeasured step falls back to the frame's own duration, then to the stated frame duration;
  // when both are 0, or the time base gave no seconds, the frame is not counted.
  if (units == 0) units = open_duration_ > 0 ? open_duration_ : frame_duration_;
  if (units == 0 || seconds_per_unit_ <= 0) return;
  ++timing_.frames;
  timing_.seconds += static_cast<double>(units) * seconds_per_unit_;
}

Timing FrameTimes::timing() const {
  if (!open_) return timing_;
  // The last frame lasts what it says, or one frame at the stated rate.
  FrameTimes closed = *this;
  closed.Close(0);
  return closed.timing_;
}

}  // namespace vorlith::media
