/*
 * Runs the reader's decoding on a thread of its own and hands the results to the caller in order
 * through a bounded queue. Run loops over Decode and queues each Step (a frame, or none for the
 * end or a fault, plus its log lines and a Told snapshot) in steps_, waiting on room_ while
 * kFramesAhead are queued. ReadDecodedFrame takes them from the front and wakes room_. Stop sets
 * stopping_ under the mutex, wakes the thread, cancels reads, joins, then drops what is still
 * queued.
 */
#include "decode_ahead.h"

#include <utility>

namespace vorlith::media {

DecodeAhead::DecodeAhead(FfmpegReader& reader, LogRelay& log)
    : reader_(reader), log_(log), told_(TellNow({})) {
  log_.Hold();
  thread_ = std::thread([this] { Run(); });
}

DecodeAhead::~DecodeAhead() {
  Stop();
  log_.Release();
}

void DecodeAhead::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_one();
  reader_.CancelReads();
  thread_.join();
  steps_.clear();
}

void DecodeAhead::Run() {
  Told told = told_;
  for (;;) {
    Step step = Decode(told);
    told = step.told;
    const bool last = !step.frame;
    std::unique_lock lock(mutex_);
    // With two steps queued the thread blocks here until the caller takes one or a stop is asked
    // for.
    room_.wait(lock, [this] { return stopping_ || steps_.size() < kFramesAhead; });
    // Stopped: the step's frame goes back as it ends.
    if (stopping_) return;
    steps_.push_back(std::move(step));
    lock.unlock();
    ready_.notify_one();
    if (last) return;
  }
}

DecodeAhead::Step DecodeAhead::Decode(const Told& before) {
  Step step;
  try {
    step.frame = reader_.DecodeFrame();
    step.told = TellNow(before);
  } catch (...) {
    step.frame.reset();
    step.failure = std::current_exception();
    // If asking the reader after its fault throws too, the last snapshot stands.
    try {
      step.told = TellNow(before);
    } catch (...) {
      step.told = before;
    }
  }
  // The lines logged while this frame decoded travel with it, so the caller passes them on just
  // before its frame.
  step.lines = log_.TakeKept();
  return step;
}

DecodeAhead::Told DecodeAhead::TellNow(const Told& before) const {
  Told told{reader_.frames_lost(), reader_.frames_damaged(), reader_.input_errors(),
            before.damaged_frames, reader_.timing()};
  // The ranges only grow at their end, or end at the stream's.
  const std::vector<FrameRange>& ranges = reader_.damaged_frames();
  // The last snapshot's vector is shared while its size and last range match; a copy is made only
  // when they change.
  if (!told.damaged_frames || told.damaged_frames->size() != ranges.size() ||
      (!ranges.empty() && told.damaged_frames->back() != ranges.back())) {
    told.damaged_frames = std::make_shared<const std::vector<FrameRange>>(ranges);
  }
  return told;
}

bool DecodeAhead::ReadDecodedFrame(FhmFrame* frame, FrameInfo* info) {
  // After the end, each further call repeats the fault, or returns false.
  if (ended_) {
    if (failure_) std::rethrow_exception(failure_);
    return false;
  }
  Step step;
  {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !steps_.empty(); });
    step = std::move(steps_.front());
    steps_.pop_front();
  }
  room_.notify_one();
  log_.PassOn(step.lines);
  told_ = std::move(step.told);
  if (!step.frame) {
    ended_ = true;
    failure_ = step.failure;
    if (failure_) std::rethrow_exception(failure_);
    return false;
  }
  if (info != nullptr) {
    info->parameters.clear();
    info->flags = step.frame->flags();
  }
  reader_.HandOver(std::move(*step.frame), frame);
  return true;
}

FrameStream::Damage DecodeAhead::damage() const {
  FrameStream::Damage damage{told_.frames_lost, told_.frames_damaged, told_.file_errors, {}};
  if (told_.damaged_frames) damage.frames = *told_.damaged_frames;
  return damage;
}

Timing DecodeAhead::timing() const { return told_.timing; }

}  // namespace vorlith::media
