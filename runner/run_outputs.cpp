/*
 * Opens each output a run asks for and writes the text outputs through a buffered stream over the
 * output's descriptor; a failed write becomes a RunError. RunOutputs makes one Output for each
 * non-empty name. StartFrames checks the chain's format and makes the y4m writer, and WriteStats
 * writes the text outputs. Finish and then PutInPlace hand every real file, leaving out standard
 * output, to the platform layer. Output::Commit instead finishes and places one file on its own.
 */
#include "run_outputs.h"

#include <memory>
#include <streambuf>
#include <vector>

#include "descriptor_io.h"
#include "run_error.h"
#include "svg_plot.h"
#include "system_error_text.h"

namespace vorlith::runner {
namespace {

// A stream buffer that writes to a descriptor a block at a time, and keeps
// the error of the first write that failed.
class DescriptorBuffer : public std::streambuf {
 public:
  // The put area covers the whole 64 KiB buffer, so overflow is reached only when the buffer is
  // full.
  explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(new char[kSize]) {
    setp(buffer_.get(), buffer_.get() + kSize);
  }
  const std::optional<platform::SystemError>& error() const { return error_; }

 protected:
  // Writes out the full buffer, then stores c at the start of the reset buffer. After a write has
  // failed it returns eof, so the ostream sets badbit.
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  static constexpr std::size_t kSize = 64 * 1024;

  // After the first failure nothing more is written, so the kept error stays that of the first
  // failed write. The buffer is still reset, so further output is accepted and dropped instead of
  // overflowing.
  bool Flush() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (!error_ && size > 0 && !platform::WriteAll(fd_, pbase(), size)) {
      error_ = platform::LastSystemError();
    }
    setp(buffer_.get(), buffer_.get() + kSize);
    return !error_;
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::optional<platform::SystemError> error_;
};

}  // namespace

Output::Output(const std::string& path) {
  if (path != "-") file_.emplace(path);
}

// The constructor opens no file for "-", so that output goes to standard output.
int Output::fd() const { return file_ ? file_->fd() : platform::kStandardOutput; }

// The buffer lives only for this call. The flush writes the last partial block, so a failure in
// that block is caught by the check below.
void Output::WriteText(const std::string& name,
                       const std::function<void(std::ostream&)>& write) const {
  DescriptorBuffer buffer(fd());
  std::ostream stream(&buffer);
  write(stream);
  stream.flush();
  if (buffer.error()) {
    throw RunError(name + ": write failed: " + platform::SystemErrorText(*buffer.error()));
  }
}

platform::OutputFile* Output::file() { return file_ ? &*file_ : nullptr; }

// Finish, Place, then MakePlaceDurable: the bytes are finished before the file takes its name.
// Standard output needs none of this.
void Output::Commit() {
  if (!file_) return;
  file_->Finish();
  file_->Place();
  file_->MakePlaceDurable();
}

RunOutputs::RunOutputs(const OutputNames& names) : names_(names) {
  if (!names.frames.empty()) frames_.emplace(names.frames);
  if (!names.stats_csv.empty()) stats_csv_.emplace(names.stats_csv);
  if (!names.stats_json.empty()) stats_json_.emplace(names.stats_json);
  if (!names.plot.empty()) plot_.emplace(names.plot);
  if (!names.ivtc.empty()) ivtc_.emplace(names.ivtc);
  if (!names.reports.empty()) reports_.emplace(names.reports);
}

// The writer is given the source stream's y4m header. The result must therefore keep the input's
// width and height and be YV12, or the frames written would not match that header.
void RunOutputs::StartFrames(const ClipChain& chain) {
  if (!frames_) return;
  const VideoInfo& in = chain.source->GetVideoInfo();
  const VideoInfo& out = chain.result->GetVideoInfo();
  if (out.width != in.width || out.height != in.height || !out.IsYV12()) {
    throw RunError(DisplayName(names_.frames) + ": " + chain.function->name +
                   " returns frames of another format than the input's; cannot write them");
  }
  writer_.emplace(frames_->fd(), DisplayName(names_.frames), chain.source->stream().y4m_header());
}

// The outputs are written one after another, and the first failed write throws, so the outputs
// after it are left unwritten.
void RunOutputs::WriteStats(const insight::RunStats& stats, std::string_view report_lines) {
  if (stats_csv_) {
    stats_csv_->WriteText(DisplayName(names_.stats_csv),
                          [&](std::ostream& out) { WriteStatsCsv(out, stats); });
  }
  if (stats_json_) {
    stats_json_->WriteText(DisplayName(names_.stats_json),
                           [&](std::ostream& out) { WriteStatsJson(out, stats); });
  }
  if (plot_) {
    plot_->WriteText(DisplayName(names_.plot),
                     [&](std::ostream& out) { WriteSvgPlot(out, stats); });
  }
  if (ivtc_) {
    ivtc_->WriteText(DisplayName(names_.ivtc),
                     [&](std::ostream& out) { WriteIvtcScript(out, stats.segments, stats.ivtc); });
  }
  if (reports_) {
    reports_->WriteText(DisplayName(names_.reports),
                        [&](std::ostream& out) { out << report_lines; });
  }
}

// Standard output has no file to finish or place, so it is left out. The order follows the
// members.
std::vector<platform::OutputFile*> RunOutputs::Files() {
  std::vector<platform::OutputFile*> files;
  for (std::optional<Output>* output :
       {&frames_, &stats_csv_, &stats_json_, &plot_, &ivtc_, &reports_}) {
    if (*output && (*output)->file() != nullptr) files.push_back((*output)->file());
  }
  return files;
}

// Runs before PutInPlace, so every file's bytes are on disk before any name is replaced.
void RunOutputs::Finish() {
  for (platform::OutputFile* file : Files()) file->Finish();
}

bool RunOutputs::PutInPlace() { return platform::PutInPlaceTogether(Files()); }

}  // namespace vorlith::runner
