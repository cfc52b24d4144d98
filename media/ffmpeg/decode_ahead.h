// A reader's frames decoded ahead of the one asked for, on a thread of
// their own: while framehost scans frame n, frame n+1 is decoded. At most
// kFramesAhead frames wait, decoded, in the host's own frames (no copy), and
// the thread waits for room beyond them.
//
// What the host hears is what a reader on its own thread would tell it:
// each frame in turn with its flags, the log lines its decoding brought
// (log_relay.h) passed on before it, the fault that ended the decoding once
// the frames before it are handed over, and the damage and timing as they
// stood when that frame was decoded, not as far as the thread has gone.
//
// Ending it (Stop, or its end) cancels the reader's reads, so that a thread
// that waits for input (a stalled pipe) or for room gives up at once, joins
// the thread, and gives back the frames decoded and not handed over: a stop
// of any kind leaves no thread running and no frame half-written in the
// host's hands.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ffmpeg_reader.h"
#include "frame_stream.h"
#include "log_relay.h"

namespace vorlith::media {

class DecodeAhead {
 public:
  static constexpr std::size_t kFramesAhead = 2;

  // Decodes `reader`'s frames after those read so far, its lines going
  // through `log`, which holds them from now on; both must outlive this.
  DecodeAhead(FfmpegReader& reader, LogRelay& log);
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // As FfmpegReader::ReadDecodedFrame; throws what the decoding threw.
  bool ReadDecodedFrame(FhmFrame* frame, FrameInfo* info);

  // As the reader's, after the frames read so far.
  FrameStream::Damage damage() const;
  Timing timing() const;

 private:
  // What the reader said as it decoded one frame.
  struct Told {
    std::int64_t frames_lost = 0;
    std::int64_t frames_damaged = 0;
    std::int64_t file_errors = 0;
    // Shared with the frames before while it is the same.
    std::shared_ptr<const std::vector<FrameRange>> damaged_frames;
    Timing timing;
  };
  // One step of the decoding: a frame, or the end (none), or the fault.
  struct Step {
    std::optional<DecodedFrame> frame;
    std::exception_ptr failure;
    std::vector<std::string> lines;
    Told told;
  };

  void Run();
  // The next step, `before` being what the reader told at the last.
  Step Decode(const Told& before);
  // What the reader tells now.
  Told TellNow(const Told& before) const;
  // Stops the thread and waits for it to end.
  void Stop();

  FfmpegReader& reader_;
  LogRelay& log_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<Step> steps_;
  bool stopping_ = false;
  // What the frames read so far left; once the last step is taken,
  // whether the stream ended, and the fault that ended it.
  Told told_;
  bool ended_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace vorlith::media
