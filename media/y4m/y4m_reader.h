// Reads a YUV4MPEG2 stream (4:2:0, 8 bits) from a file descriptor, a
// regular file or a pipe, frame by frame into caller-owned planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "aligned_bytes.h"
#include "file_view.h"
#include "frame_rows.h"
#include "frame_stream.h"
#include "media_error.h"
#include "plane_buffer.h"
#include "y4m_header.h"

namespace vorlith::media {

// What the frames that a reader hands over (ReadHostFrame) may be.
enum class HostFrames {
  // Frames of the pool, with 64-byte aligned rows, as the frame server
  // gives its plugins.
  kPooled,
  // Large frames of a regular file also as views of the file's pages, whose
  // rows begin anywhere: for consumers that load rows unaligned.
  kFileViews,
};

class Y4mReader : public PlaneStream {
 public:
  // Reads and checks the stream header. `input_name` ("stdin" or the file
  // path) begins the message of every MediaError. `peeked` are the stream's
  // first bytes, already read from `fd` (to tell what the input is). The
  // descriptor stays the caller's: the reader never closes it (on Windows it
  // puts it into binary mode). A stop while it waits for the header throws
  // platform::Stopped. `host_frames` says what ReadHostFrame may hand over.
  Y4mReader(int fd, std::string input_name, std::string_view peeked = {},
            HostFrames host_frames = HostFrames::kPooled);

  const Y4mHeader& header() const { return header_; }
  const StreamFormat& format() const override { return header_.format; }
  // The stream's own header line, every tag kept.
  Y4mHeader y4m_header() const override { return header_; }
  // Known for a regular file whose frames all have a bare FRAME line.
  std::int64_t frame_count() const override { return frame_count_; }
  std::int64_t frames_read() const override { return frames_read_; }

  // As PlaneStream says; the flags are those of the frame's I parameter
  // where it has one, else the header's I tag (y4m_frame_flags.h). A reader that has
  // failed throws again on every later call and never reports a clean end.
  // Planes whose rows start on 64-byte boundaries and follow each other
  // without padding read fastest: the kernel's copy is slower into
  // misaligned memory, and each separate row costs a little.
  bool ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount], FrameInfo* info) override;
  // As FrameStream says. With HostFrames::kFileViews, a large frame of a
  // regular file whose rows are whole blocks of 8 is handed over as a view
  // of the file's pages (platform/file_view.h), which the kernel need not
  // copy: a frame over memory of the reader's (FramePool::FrameOver).
  // Others are read into a frame of `frames`.
  PVideoFrame ReadHostFrame(host::FramePool& frames, FrameInfo* info) override;

 private:
  enum class LineEnd { kComplete, kEndOfInput, kTooLong };

  // Takes the next line from the input. With kComplete `line` is the line
  // without its newline; otherwise it is what came before the end of the
  // input, or the first bytes of a line past kMaxY4mLineBytes.
  LineEnd ReadLine(std::string_view* line);
  // Reads once more into the buffer; false at the end of the input.
  bool Fill();
  // Takes the next FRAME line and its parameters into `info` unless that is
  // null; false at the end of the input.
  bool ReadFrameLine(FrameInfo* info);
  // Reads the frame data after the FRAME line into the ranges of rows_.
  void ReadFrameData();
  // The frame data after the FRAME line as a frame over a view of the
  // file's pages; null, with nothing taken, when the file gives no view.
  PVideoFrame TakeFrameData(host::FramePool& frames);
  std::string_view ReadHeaderLine();
  // Throws, and keeps, the MediaError for `problem`.
  [[noreturn]] void Fail(std::string_view problem);
  // "frame <n> (counting from 0)" for the frame being read.
  std::string FrameName() const;

  int fd_;
  std::string input_name_;
  // Header and FRAME lines pass through this buffer; frame data that came
  // along with a line is copied out of it, the rest is read straight into
  // the planes.
  AlignedBytes buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Y4mHeader header_;
  FrameRows rows_;
  std::int64_t frame_count_ = 0;
  std::int64_t frames_read_ = 0;
  bool ended_ = false;
  // Whether frames are worth taking as views of the file's pages.
  bool take_views_ = false;
  platform::FileViews views_;
  std::optional<MediaError> failure_;
};

// The number of frames in a regular file that holds `file_bytes` bytes and
// whose frames all have a bare FRAME line, or 0 when that cannot be told.
std::int64_t FramesInY4mFile(const Y4mHeader& header, std::int64_t file_bytes);

}  // namespace vorlith::media
