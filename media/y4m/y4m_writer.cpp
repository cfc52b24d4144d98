/*
 * Writes a YUV4MPEG2 stream by gathering each line and its planes into rows_ and sending them with
 * one WriteRows call. The constructor writes the header line at once, and WriteFrame writes a
 * FRAME line followed by the frame's planes. A failed write is kept in failure_, so every later
 * WriteFrame throws it again.
 */
#include "y4m_writer.h"

#include <stdexcept>
#include <utility>

#include "system_error_text.h"
#include "y4m_text.h"

namespace vorlith::media {

Y4mWriter::Y4mWriter(int fd, std::string output_name, const Y4mHeader& header)
    : fd_(fd), output_name_(std::move(output_name)), header_(header) {
  platform::UseBinaryMode(fd_);
  line_ = header_.line + '\n';
  rows_.Append(line_.data(), line_.size());
  WriteRows();
}

void Y4mWriter::WriteFrame(const host::PlaneView planes[host::kPlaneCount],
                           std::string_view frame_parameters) {
  if (failure_) throw *failure_;
  // This check comes before anything is built or written, so a bad argument throws
  // invalid_argument without writing and without marking the writer failed.
  if ((!frame_parameters.empty() && frame_parameters[0] != ' ') ||
      frame_parameters.find('\n') != std::string_view::npos) {
    throw std::invalid_argument("FRAME parameters " + QuoteForMessage(frame_parameters) +
                                " must be empty or begin with a space, and hold no newline");
  }
  // Parameters of " Itpp" produce the line "FRAME Itpp\n", the same bytes the reader took apart.
  line_.assign(kFrameWord).append(frame_parameters).push_back('\n');
  rows_.Clear();
  rows_.Append(line_.data(), line_.size());
  rows_.AppendPlanes(header_.format, planes);
  WriteRows();
}

void Y4mWriter::WriteRows() {
  const TransferResult written = rows_.Write(fd_);
  // Success needs both no error and no bytes left pending; either fault leaves the writer failed
  // for good.
  if (written.error.number == 0 && rows_.PendingBytes() == 0) return;
  // writev returning 0 for a non-empty request means the output takes no more.
  const std::string problem = written.error.number != 0 ? platform::SystemErrorText(written.error)
                                                        : "the output took no more bytes";
  failure_.emplace(output_name_, "write failed: " + problem);
  throw *failure_;
}

}  // namespace vorlith::media
