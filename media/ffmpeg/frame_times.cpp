/*
 * Adds up how long each frame lasted, for timing(). Each Add closes the previous frame: by the
 * step to the new timestamp when that step can be measured, else by the frame's own duration, else
 * by the stated rate. Steps close to two or more whole frames are kept apart, so timing() can
 * count them either as strays or as one frame each.
 */
#include "frame_times.h"

namespace vorlith::media {

// A time base with no positive denominator gives 0 seconds per unit, so Close counts no frame. A
// non-positive frame_duration or jump_limit becomes 0, which means unknown or no limit.
FrameTimes::FrameTimes(Ratio time_base, std::int64_t frame_duration, std::int64_t jump_limit)
    : seconds_per_unit_(time_base.denominator > 0
                            ? static_cast<double>(time_base.numerator) / time_base.denominator
                            : 0.0),
      frame_duration_(frame_duration > 0 ? frame_duration : 0),
      jump_limit_(jump_limit > 0 ? jump_limit : 0) {}

void FrameTimes::Add(std::int64_t timestamp, std::int64_t duration) {
  if (open_) {
    std::int64_t step = 0;
    // Timestamps come from the file, so the subtraction is checked: a step that overflows is not
    // measured.
    const bool measured = !broken_ && timestamp != kNoTime && open_time_ != kNoTime &&
                          !__builtin_sub_overflow(timestamp, open_time_, &step) && step > 0 &&
                          (jump_limit_ == 0 || step <= jump_limit_);
    if (measured && SpansWholeFrames(step)) {
      gaps_strayed_ = true;
      // Only the time beyond one frame is kept aside. For example, a step of 3000 at 1000 per
      // frame adds 2000 units' seconds, which timing() takes back when frames were dropped.
      gap_seconds_ += static_cast<double>(step - frame_duration_) * seconds_per_unit_;
    } else if (measured && !KeepsRate(step)) {
      others_strayed_ = true;
    } else if (open_time_ == kNoTime && open_duration_ > 0 && !KeepsRate(open_duration_)) {
      // A frame without a timestamp lasts what it says: three fields where
      // pulldown flags repeat one, in a stream whose rate counts two.
      others_strayed_ = true;
    }
    Close(measured ? step : 0);
  }
  open_ = true;
  open_time_ = timestamp;
  open_duration_ = duration > 0 ? duration : 0;
  broken_ = false;
}

void FrameTimes::Break() { broken_ = true; }

bool FrameTimes::KeepsRate(std::int64_t units) const {
  if (frame_duration_ == 0) return true;
  // Both positive: the difference cannot overflow, nor can the half.
  const std::int64_t off =
      units > frame_duration_ ? units - frame_duration_ : frame_duration_ - units;
  // For frame_duration 1001 the bound is 501, so 501..1501 units keep the rate.
  return off < frame_duration_ - frame_duration_ / 2;
}

bool FrameTimes::SpansWholeFrames(std::int64_t units) const {
  if (frame_duration_ == 0) return false;
  const std::int64_t whole = units / frame_duration_;
  const std::int64_t rest = units % frame_duration_;
  const std::int64_t quarter = frame_duration_ / 4;
  // With 1000 per frame (a quarter is 250), 2900 rounds to 3 and counts; 1200 rounds to 1; 2500 is
  // near neither and gives 0.
  const std::int64_t nearest = rest <= quarter                     ? whole
                               : frame_duration_ - rest <= quarter ? whole + 1
                                                                   : 0;
  return nearest >= 2;
}

void FrameTimes::Close(std::int64_t units) {
  if (units == 0) units = open_duration_ > 0 ? open_duration_ : frame_duration_;
  // A frame whose length is still unknown here is left out of both the count and the seconds.
  if (units == 0 || seconds_per_unit_ <= 0) return;
  ++timing_.frames;
  timing_.seconds += static_cast<double>(units) * seconds_per_unit_;
}

Timing FrameTimes::timing(bool frames_dropped) const {
  // The last frame lasts what it says, or one frame at the stated rate.
  FrameTimes closed = *this;
  if (open_) closed.Close(0);
  Timing timing = closed.timing_;
  timing.varied = closed.others_strayed_ || (closed.gaps_strayed_ && !frames_dropped);
  if (frames_dropped) timing.seconds -= closed.gap_seconds_;
  return timing;
}

}  // namespace vorlith::media
