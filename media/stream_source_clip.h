// A clip read from a frame stream (a YUV4MPEG2 stream, or any video file
// that FFmpeg decodes): 4:2:0 frames as I420, read in order straight into the
// host's frames, one at a time, so that memory stays flat whatever the
// stream's length.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "environment.h"
#include "frame_stream.h"
#include "plugin_interface.h"

namespace vorlith::media {

class StreamSourceClip : public IClip {
 public:
  // The frame count is the stream's where its file tells, else 0.
  StreamSourceClip(host::Environment& env, std::unique_ptr<FrameStream> stream,
                   std::string input_name);

  // Whether the stream has frame n: the stream alone decides, so a frame
  // handed out already still counts. Reads forward as far as frame n, which
  // the clip then holds until GetFrame hands it out; a frame read on the way
  // that nobody asked for is dropped. Read errors throw MediaError.
  bool HasFrame(int n);
  // Frame n, read first if need be; the clip keeps no reference to it, so
  // the caller holds it alone. The stream is read forward only: a frame
  // handed out or dropped already, or one past the end, is a script error.
  PVideoFrame GetFrame(int n, IScriptEnvironment* env) override;
  // What frame n carries besides its samples (a y4m frame's FRAME
  // parameters, the stream's flags for its fields), once frame n has been
  // read. The clip keeps that of every frame from the oldest not yet taken,
  // so a caller takes it frame by frame; later calls for n or earlier give
  // an empty FrameInfo.
  FrameInfo TakeFrameInfo(int n);

  // Top field first when the header says so.
  bool GetParity(int n) override;
  // The stream has no audio.
  void GetAudio(void*, std::int64_t, std::int64_t, IScriptEnvironment*) override {}
  void SetCacheHints(int, int) override {}
  const VideoInfo& GetVideoInfo() override { return vi_; }

  const StreamFormat& format() const { return stream_->format(); }
  const FrameStream& stream() const { return *stream_; }

 private:
  // Reads until frame n is the last frame read, held in ahead_; false when
  // the stream ends first.
  bool ReadUpTo(std::int64_t n);

  host::Environment& env_;
  std::string input_name_;
  std::unique_ptr<FrameStream> stream_;
  VideoInfo vi_;
  // The last frame read, until it is handed out or dropped.
  PVideoFrame ahead_;
  // What the frames from infos_first_ on carry.
  std::deque<FrameInfo> infos_;
  std::int64_t infos_first_ = 0;
};

}  // namespace vorlith::media
