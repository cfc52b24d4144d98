/*
 * Reads a YUV4MPEG2 stream through a fixed buffer. The constructor seeds the buffer with the
 * peeked bytes and parses the header line; for a regular file it also counts frames and decides
 * whether frames may be views of the file. Each frame then takes its FRAME line through ReadLine
 * and Fill, which share begin_ and end_ over buffer_. Its data is either copied from what the
 * buffer holds and read into the planes by rows_, or taken as a file view. Fail keeps each
 * MediaError in failure_, and every later read rethrows it.
 */
#include "y4m_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "descriptor_io.h"
#include "file_view.h"
#include "frame_planes.h"
#include "stop_request.h"
#include "system_error_text.h"
#include "y4m_frame_flags.h"
#include "y4m_text.h"

namespace vorlith::media {
namespace {

// Large enough for the longest line and the frame data that follows it in
// one read; small enough that copying that data out costs little next to
// the frame read straight into the planes.
constexpr std::size_t kBufferBytes = 64 * 1024;
// ReadLine needs room for a whole line of kMaxY4mLineBytes plus its newline: it can then either
// find the newline or see more than the limit buffered.
static_assert(kBufferBytes > kMaxY4mLineBytes + 1);
// Frames smaller than this are read: mapping and unmapping a frame's pages
// costs about what copying 128 KiB does, so small frames gain little.
constexpr std::int64_t kMinViewedFrameBytes = 256 * 1024;

std::string ReadFailure(const platform::SystemError& error) {
  return "read failed: " + platform::SystemErrorText(error);
}

}  // namespace

Y4mReader::Y4mReader(int fd, std::string input_name, std::string_view peeked,
                     HostFrames host_frames)
    : fd_(fd), input_name_(std::move(input_name)), buffer_(kBufferBytes), views_(fd) {
  platform::UseBinaryMode(fd_);
  // At most kBufferBytes of the peeked bytes are taken, and they come before whatever Fill later
  // reads from fd_.
  end_ = std::min(peeked.size(), kBufferBytes);
  if (end_ > 0) std::memcpy(buffer_.data(), peeked.data(), end_);
  header_ = ParseY4mHeader(ReadHeaderLine(), input_name_);
  struct stat status {};
  // When fstat fails, or for a pipe, frame_count_ stays 0 and take_views_ stays false.
  if (fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
    frame_count_ = FramesInY4mFile(header_, status.st_size);
    // A frame over a view has the rows the file has: whole blocks of 8 in
    // every plane where the width is a multiple of 16.
    take_views_ = host_frames == HostFrames::kFileViews && header_.format.width % 16 == 0 &&
                  header_.format.FrameBytes() >= kMinViewedFrameBytes;
  }
}

bool Y4mReader::ReadFrame(const host::PlaneBuffer planes[host::kPlaneCount], FrameInfo* info) {
  if (failure_) throw *failure_;
  // Checked before any input is taken, so that a caller's mistake loses no frame.
  rows_.Clear();
  rows_.AppendPlanes(header_.format, planes);
  // Once ended_ is set, every later read returns false without touching the input.
  if (ended_ || !ReadFrameLine(info)) return false;
  ReadFrameData();
  return true;
}

PVideoFrame Y4mReader::ReadHostFrame(host::FramePool& frames, FrameInfo* info) {
  if (!take_views_) return PlaneStream::ReadHostFrame(frames, info);
  if (failure_) throw *failure_;
  if (ended_ || !ReadFrameLine(info)) return nullptr;
  if (PVideoFrame frame = TakeFrameData(frames)) return frame;
  // A file cut short, say, which the read then reports.
  PVideoFrame frame = frames.NewFrame(VideoInfoOf(format()));
  rows_.Clear();
  rows_.AppendPlanes(header_.format, host::WritablePlanes(frame).data());
  ReadFrameData();
  return frame;
}

bool Y4mReader::ReadFrameLine(FrameInfo* info) {
  std::string_view line;
  const LineEnd end = ReadLine(&line);
  // An end of input with no bytes left over is the clean end between frames; any leftover bytes
  // are a frame cut short.
  if (end == LineEnd::kEndOfInput && line.empty()) {
    ended_ = true;
    return false;
  }
  const std::int64_t frame_bytes = header_.format.FrameBytes();
  // Only a complete line can be judged by its last byte; a cut-short one may simply have stopped
  // at a carriage return.
  if (end == LineEnd::kComplete && !line.empty() && line.back() == '\r') {
    Fail(FrameName() + ": its FRAME line " + std::string(kEndsInCarriageReturn));
  }
  // CanBeginLineWith accepts a prefix of FRAME, so a complete line such as "FRA" needs the length
  // check; an incomplete one is reported below as cut short.
  if (!CanBeginLineWith(line, kFrameWord) ||
      (end == LineEnd::kComplete && line.size() < kFrameWord.size())) {
    Fail(FrameName() + " does not begin with \"FRAME\"");
  }
  if (end == LineEnd::kEndOfInput) {
    // The input ends after "FR" with FrameBytes() of 100: word_left is 3, and 3 + 1 (the newline)
    // + 100 = 104 bytes are reported missing.
    const std::size_t word_left =
        line.size() < kFrameWord.size() ? kFrameWord.size() - line.size() : 0;
    Fail(FrameName() + " is cut short in its FRAME line: at least " +
         std::to_string(word_left + 1 + frame_bytes) + " bytes are missing");
  }
  if (end == LineEnd::kTooLong) {
    Fail(FrameName() + " has a FRAME line longer than " + std::to_string(kMaxY4mLineBytes) +
         " bytes");
  }
  if (info != nullptr) {
    // The parameters keep their leading space: "FRAME Itpp" gives " Itpp", the form
    // Y4mWriter::WriteFrame requires.
    info->parameters.assign(line.substr(kFrameWord.size()));
    info->flags = Y4mFrameFlags(header_.format.field_order, info->parameters);
  }
  return true;
}

void Y4mReader::ReadFrameData() {
  const std::int64_t frame_bytes = header_.format.FrameBytes();
  // Frame bytes that arrived with the FRAME line are copied first, and the count CopyFrom returns
  // advances begin_ past them.
  begin_ += rows_.CopyFrom(buffer_.data() + begin_, end_ - begin_);
  const TransferResult read = rows_.Read(fd_);
  if (read.stopped) throw platform::Stopped();
  if (read.error.number != 0) Fail(ReadFailure(read.error));
  // Bytes still pending after the read mean the input ended inside the frame.
  if (rows_.PendingBytes() > 0) {
    Fail(FrameName() + " is truncated: " + std::to_string(rows_.PendingBytes()) + " of its " +
         std::to_string(frame_bytes) + " bytes are missing");
  }
  // Counted only after a whole frame, so FrameName names the frame in progress.
  ++frames_read_;
}

PVideoFrame Y4mReader::TakeFrameData(host::FramePool& frames) {
  const auto frame_bytes = static_cast<std::size_t>(header_.format.FrameBytes());
  const std::size_t buffered = end_ - begin_;
  platform::FileView view = views_.Take(buffered, frame_bytes);
  if (!view) return nullptr;
  // The buffered bytes belong to the frame now viewed, so they are skipped rather than copied;
  // std::min keeps begin_ within end_ when the buffer holds more than this frame.
  begin_ += std::min(buffered, frame_bytes);
  PVideoFrame frame = frames.FrameOver(VideoInfoOf(format()), view.data, std::move(view.keeper));
  ++frames_read_;
  return frame;
}

std::string_view Y4mReader::ReadHeaderLine() {
  std::string_view line;
  const LineEnd end = ReadLine(&line);
  if (end == LineEnd::kEndOfInput && line.empty()) Fail("empty input, not a YUV4MPEG2 stream");
  if (!CanBeginLineWith(line, kY4mSignature)) Fail(kNotY4mStream);
  if (end == LineEnd::kEndOfInput) Fail("the input ends inside its header line");
  if (end == LineEnd::kTooLong) {
    Fail("the header line is longer than " + std::to_string(kMaxY4mLineBytes) + " bytes");
  }
  return line;
}

Y4mReader::LineEnd Y4mReader::ReadLine(std::string_view* line) {
  std::size_t searched = 0;  // bytes from begin_ known to hold no newline
  for (;;) {
    const char* start = reinterpret_cast<const char*>(buffer_.data() + begin_);
    const std::size_t available = end_ - begin_;
    // After each Fill, only the bytes not yet searched are scanned.
    if (const void* newline = std::memchr(start + searched, '\n', available - searched)) {
      const std::size_t length =
          static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      *line = {start, length};
      begin_ += length + 1;
      // A line over the limit that ends inside the buffer is consumed whole, newline included, yet
      // reported as kTooLong.
      return length > kMaxY4mLineBytes ? LineEnd::kTooLong : LineEnd::kComplete;
    }
    searched = available;
    // With more than the limit buffered and no newline, the line can only be too long; begin_ is
    // left where it was.
    if (available > kMaxY4mLineBytes) {
      *line = {start, available};
      return LineEnd::kTooLong;
    }
    if (!Fill()) {
      *line = {reinterpret_cast<const char*>(buffer_.data()), end_};
      begin_ = end_;
      return LineEnd::kEndOfInput;
    }
  }
}

bool Y4mReader::Fill() {
  // Moves the unread bytes to the front first, so that a whole line fits.
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  const platform::ReadResult read =
      platform::ReadBytes(fd_, buffer_.data() + end_, kBufferBytes - end_);
  if (read.stopped) throw platform::Stopped();
  if (read.error.number != 0) Fail(ReadFailure(read.error));
  end_ += read.bytes;
  // A read of zero bytes is the end of the input.
  return read.bytes > 0;
}

void Y4mReader::Fail(std::string_view problem) {
  // Keeping the error lets ReadFrame and ReadHostFrame rethrow it on every later call.
  failure_.emplace(input_name_, problem);
  throw *failure_;
}

std::string Y4mReader::FrameName() const {
  return "frame " + std::to_string(frames_read_) + " (counting from 0)";
}

std::int64_t FramesInY4mFile(const Y4mHeader& header, std::int64_t file_bytes) {
  // A 40-byte header line and FrameBytes() of 384: a 1211-byte file leaves 1211 - 41 = 1170 bytes
  // of data, which is 3 frames of 390.
  const std::int64_t data = file_bytes - static_cast<std::int64_t>(header.line.size()) - 1;
  const std::int64_t per_frame = header.format.FrameBytes() + 6;  // "FRAME\n"
  // A remainder means some FRAME line carries parameters or the file is cut short, and 0 says the
  // count is unknown.
  if (data < 0 || per_frame <= 6 || data % per_frame != 0) return 0;
  return data / per_frame;
}

}  // namespace vorlith::media
