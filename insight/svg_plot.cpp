#include "svg_plot.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "text_escapes.h"

namespace vorlith::insight {
namespace {

// The page: the plot area, with room for the title and legend above it and
// the axes' numbers and names around it.
constexpr double kLeft = 80;
constexpr double kTop = 78;
constexpr double kPlotHeight = 360;
constexpr double kRight = 50;  // room for the threshold's label
// Below the counts, a strip of the motion: the share of the evidence's
// blocks where a field moved.
constexpr double kMotionGap = 14;
constexpr double kMotionHeight = 70;
constexpr double kMotionTop = kTop + kPlotHeight + kMotionGap;
constexpr double kWidth = kLeft + kPlotColumns + kRight;
constexpr double kHeight = kMotionTop + kMotionHeight + 62;
constexpr const char* kMotionColour = "#555";

// Told apart by people with any colour vision (the Okabe-Ito palette).
constexpr std::array<const char*, 5> kPositionColours = {"#0072B2", "#E69F00", "#009E73", "#D55E00",
                                                         "#CC79A7"};

const char* BandColour(CadenceKind kind) {
  switch (kind) {
    case CadenceKind::kTelecine:
      return "#FFF1B8";
    case CadenceKind::kInterlaced:
      return "#F9D3D3";
    case CadenceKind::kProgressive:
      return "#DCEFDC";
    case CadenceKind::kStill:
      return "#D6E6F5";
    case CadenceKind::kMixed:
      break;
  }
  return "#E4E4E4";
}

// The title runs from the plot's left edge to the page's right edge, in
// bold 15-pixel type. Its glyphs average under 0.7 of the type's size in
// DejaVu Sans Bold and Arial Bold, wide capitals and all.
constexpr std::size_t kTitleCharacters =
    static_cast<std::size_t>((kWidth - kLeft - 10) / (15 * 0.7));

// Code points of valid UTF-8: bytes that do not continue a sequence.
std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The byte offset of code point `n` of valid UTF-8 (its size past the last).
std::size_t OffsetOfCodePoint(std::string_view utf8, std::size_t n) {
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && n-- == 0) return at;
  }
  return utf8.size();
}

// A file name in at most `room` code points: a longer one keeps a quarter
// of them from its start and the rest from its end, where the file's own
// name is, around an ellipsis.
std::string ShortenedName(std::string_view name, std::size_t room) {
  const std::string valid = ValidUtf8(name);
  const std::size_t length = CodePoints(valid);
  if (length <= room) return valid;
  const std::size_t kept = room > 1 ? room - 1 : 0;
  const std::size_t head = kept / 4;
  const std::size_t tail = kept - head;
  return valid.substr(0, OffsetOfCodePoint(valid, head)) + "\xE2\x80\xA6" +  // U+2026, an ellipsis
         valid.substr(OffsetOfCodePoint(valid, length - tail));
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A step of 1, 2 or 5 times a power of ten that divides `range` into at
// most `ticks` parts.
std::int64_t TickStep(std::int64_t range, std::int64_t ticks) {
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t factor : {1, 2, 5}) {
      if (range <= factor * power * ticks) return factor * power;
    }
  }
}

// The largest count of each cycle position among the frames of each column
// (frames / columns of them, give or take one); -1 where none of them was
// reported.
using ColumnPeaks = std::vector<std::array<std::int64_t, 5>>;

// The motion of a frame: the share of the evidence's blocks, in
// hundredths of a percent, where the field that moved more moved; -1 where
// it was not measured.
std::int64_t MotionOf(const RunStats& stats, std::int64_t f) {
  if (f >= stats.tally.records().size()) return -1;
  const FrameRecord& record = stats.tally.records()[f];
  if (!record.measured()) return -1;
  const std::int64_t moved = std::max(record.top_moved, record.bottom_moved);
  return moved * 10000 / FrameRecord::kMovedWhole;
}

// The largest motion of the frames of each column; -1 where none was
// measured.
std::vector<std::int64_t> MotionByColumn(const RunStats& stats, std::int64_t columns) {
  std::vector<std::int64_t> peaks(static_cast<std::size_t>(columns), -1);
  const std::int64_t frames = stats.frames;
  for (std::int64_t f = 0; f < frames; ++f) {
    auto& peak = peaks[static_cast<std::size_t>(f * columns / frames)];
    peak = std::max(peak, MotionOf(stats, f));
  }
  return peaks;
}

ColumnPeaks PeaksByColumn(const RunStats& stats, std::int64_t columns) {
  ColumnPeaks peaks(static_cast<std::size_t>(columns));
  for (auto& column : peaks) column.fill(-1);
  ForEachReportedFrame(
      stats.tally.records(), stats.frames, [&](std::int64_t frame, std::int64_t blocks) {
        auto& peak = peaks[static_cast<std::size_t>(frame * columns / stats.frames)]
                          [static_cast<std::size_t>(frame % 5)];
        peak = std::max(peak, blocks);
      });
  return peaks;
}

class Plot {
 public:
  Plot(std::ostream& out, const RunStats& stats) : out_(out), stats_(stats) {
    frames_ = std::max<std::int64_t>(stats.frames, 1);
    std::int64_t top = 0;
    ForEachReportedFrame(stats.tally.records(), stats.frames,
                         [&](std::int64_t, std::int64_t blocks) { top = std::max(top, blocks); });
    if (stats.threshold) top = std::max(top, BoundedBlocks(*stats.threshold));
    count_step_ = TickStep(std::max<std::int64_t>(top, 1), 6);
    count_top_ = (std::max<std::int64_t>(top, 1) + count_step_ - 1) / count_step_ * count_step_;
  }

  void Write() {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\""
         << kHeight << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
         << "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">\n"
         << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    Title();
    Bands();
    CountAxis();
    Counts();
    Threshold();
    Motion();
    FrameAxis();
    Legend();
    out_ << "</svg>\n";
  }

 private:
  double X(std::int64_t frame) const {
    return kLeft + static_cast<double>(frame) * kPlotColumns / static_cast<double>(frames_);
  }
  double Y(std::int64_t count) const {
    return kTop + kPlotHeight -
           static_cast<double>(count) * kPlotHeight / static_cast<double>(count_top_);
  }

  void Text(double x, double y, const std::string& text, const char* anchor = "start",
            const char* extra = "") {
    out_ << "<text x=\"" << Number(x) << "\" y=\"" << Number(y) << "\" text-anchor=\"" << anchor
         << "\"" << extra << '>' << XmlText(text) << "</text>\n";
  }

  void Rect(double x, double y, double width, double height, const char* fill) {
    out_ << "<rect x=\"" << Number(x) << "\" y=\"" << Number(y) << "\" width=\"" << Number(width)
         << "\" height=\"" << Number(height) << "\" fill=\"" << fill << "\"/>\n";
  }

  void Line(double x1, double y1, double x2, double y2, const char* style) {
    out_ << "<line x1=\"" << Number(x1) << "\" y1=\"" << Number(y1) << "\" x2=\"" << Number(x2)
         << "\" y2=\"" << Number(y2) << "\" " << style << "/>\n";
  }

  // The input's name is shortened where the whole title would run past the
  // page.
  void Title() {
    const std::string lead = "Combed blocks per reported frame: ";
    const std::string counts = " (" + std::to_string(stats_.frames) + " frames, " +
                               std::to_string(stats_.tally.Reported(stats_.frames).total) +
                               " reported)";
    const std::size_t room =
        kTitleCharacters - std::min(kTitleCharacters - 1, lead.size() + counts.size());
    Text(kLeft, 24, lead + ShortenedName(stats_.input, room) + counts, "start",
         " font-size=\"15\" font-weight=\"bold\"");
  }

  // A shaded band per segment, labelled with its kind where it is wide
  // enough for the words; thin lines mark where one segment gives way to
  // the next.
  void Bands() {
    for (const CadenceSegment& segment : stats_.segments) {
      const double x = X(segment.first);
      const double width = X(segment.last + 1) - x;
      Rect(x, kTop, width, kPlotHeight, BandColour(segment.kind));
      Rect(x, kMotionTop, width, kMotionHeight, BandColour(segment.kind));
      if (segment.first > 0) {
        Line(x, kTop, x, kTop + kPlotHeight, "stroke=\"#888\"");
        Line(x, kMotionTop, x, kMotionTop + kMotionHeight, "stroke=\"#888\"");
      }
      std::string label(CadenceKindName(segment.kind));
      if (segment.kind == CadenceKind::kTelecine) {
        label += ' ' + std::to_string(segment.woven_position) + '+' +
                 std::to_string((segment.woven_position + 1) % 5);
      }
      // About 7 pixels a character at this size.
      if (width >= 7.0 * static_cast<double>(label.size()) + 8) {
        Text(x + width / 2, kTop + 16, label, "middle", " fill=\"#444\"");
      }
    }
  }

  void CountAxis() {
    for (std::int64_t count = 0; count <= count_top_; count += count_step_) {
      const double y = Y(count);
      Line(kLeft, y, kLeft + kPlotColumns, y, "stroke=\"#000\" stroke-opacity=\"0.08\"");
      Line(kLeft - 5, y, kLeft, y, "stroke=\"#000\"");
      Text(kLeft - 8, y + 4, std::to_string(count), "end");
    }
    Line(kLeft, kTop, kLeft, kTop + kPlotHeight, "stroke=\"#000\"");
    Text(18, kTop + kPlotHeight / 2, "combed blocks", "middle",
         (" transform=\"rotate(-90 18 " + Number(kTop + kPlotHeight / 2) + ")\"").c_str());
  }

  // While every frame has a column of its own, a bar per reported frame.
  // Longer clips get a line per position through the columns' peaks, broken
  // where a column has no report of that position: bars of five positions
  // squeezed into one pixel would blur into one colour.
  void Counts() {
    if (frames_ <= kPlotColumns) {
      Bars();
    } else {
      PeakLines();
    }
  }

  void Bars() {
    const double width = static_cast<double>(kPlotColumns) / static_cast<double>(frames_);
    const double gap = width >= 4 ? width / 5 : 0;  // wide bars stand apart
    ForEachReportedFrame(
        stats_.tally.records(), stats_.frames, [&](std::int64_t frame, std::int64_t blocks) {
          const double top = Y(blocks);
          Rect(X(frame) + gap / 2, top, width - gap, std::max(kTop + kPlotHeight - top, 1.0),
               kPositionColours[static_cast<std::size_t>(frame % 5)]);
        });
  }

  void PeakLines() {
    const ColumnPeaks peaks = PeaksByColumn(stats_, kPlotColumns);
    for (std::size_t p = 0; p < kPositionColours.size(); ++p) {
      std::string path;
      bool drawing = false;
      for (std::size_t c = 0; c < peaks.size(); ++c) {
        const std::int64_t peak = peaks[c][p];
        if (peak < 0) {
          drawing = false;
          continue;
        }
        const std::string point =
            Number(kLeft + static_cast<double>(c) + 0.5) + ' ' + Number(Y(peak));
        // A line of no length starts each piece, so that a lone peak shows
        // as a dot.
        path += drawing ? " L" + point : " M" + point + " l0 0";
        drawing = true;
      }
      if (path.empty()) continue;
      out_ << "<path d=\"" << path.substr(1) << "\" fill=\"none\" stroke=\"" << kPositionColours[p]
           << "\" stroke-width=\"2\" stroke-opacity=\"0.85\" stroke-linejoin=\"round\" "
              "stroke-linecap=\"round\"/>\n";
    }
  }

  void Threshold() {
    if (!stats_.threshold || *stats_.threshold < 0) return;
    const double y = Y(*stats_.threshold);
    Line(kLeft, y, kLeft + kPlotColumns, y,
         "stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    Text(kLeft + kPlotColumns + 4, y + 4, "th=" + std::to_string(*stats_.threshold));
  }

  // The strip of the motion under the counts: a line through each frame's
  // motion (or each column's largest, for a long clip), broken where
  // nothing was measured, on a scale up to the largest motion.
  void Motion() {
    const double bottom = kMotionTop + kMotionHeight;
    const std::int64_t frames = stats_.frames;
    const bool by_frame = frames <= kPlotColumns;
    const std::vector<std::int64_t> motion =
        by_frame ? std::vector<std::int64_t>() : MotionByColumn(stats_, kPlotColumns);
    const std::int64_t points = by_frame ? frames : kPlotColumns;
    const auto value_at = [&](std::int64_t i) {
      return by_frame ? MotionOf(stats_, i) : motion[static_cast<std::size_t>(i)];
    };
    std::int64_t largest = 1;  // hundredths of a percent
    for (std::int64_t i = 0; i < points; ++i) largest = std::max(largest, value_at(i));
    const std::int64_t step = TickStep((largest + 99) / 100, 2);  // whole percents
    const std::int64_t top = ((largest + 99) / 100 + step - 1) / step * step * 100;
    Line(kLeft, kMotionTop, kLeft, bottom, "stroke=\"#000\"");
    for (std::int64_t hundredths = 0; hundredths <= top; hundredths += step * 100) {
      const double y =
          bottom - kMotionHeight * static_cast<double>(hundredths) / static_cast<double>(top);
      Line(kLeft - 5, y, kLeft, y, "stroke=\"#000\"");
      Text(kLeft - 8, y + 4, std::to_string(hundredths / 100) + "%", "end");
    }
    Text(18, kMotionTop + kMotionHeight / 2, "moved", "middle",
         (" transform=\"rotate(-90 18 " + Number(kMotionTop + kMotionHeight / 2) + ")\"").c_str());
    std::string path;
    bool drawing = false;
    for (std::int64_t i = 0; i < points; ++i) {
      const std::int64_t value = value_at(i);
      if (value < 0) {
        drawing = false;
        continue;
      }
      const double x = by_frame ? (X(i) + X(i + 1)) / 2 : kLeft + static_cast<double>(i) + 0.5;
      const std::string point =
          Number(x) + ' ' +
          Number(bottom - kMotionHeight * static_cast<double>(value) / static_cast<double>(top));
      path += drawing ? " L" + point : " M" + point + " l0 0";
      drawing = true;
    }
    if (path.empty()) return;
    out_ << "<path d=\"" << path.substr(1) << "\" fill=\"none\" stroke=\"" << kMotionColour
         << "\" stroke-width=\"1.5\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
  }

  void FrameAxis() {
    const double y = kMotionTop + kMotionHeight;
    Line(kLeft, y, kLeft + kPlotColumns, y, "stroke=\"#000\"");
    for (std::int64_t frame = 0, step = TickStep(frames_, 10); frame <= frames_; frame += step) {
      Line(X(frame), y, X(frame), y + 5, "stroke=\"#000\"");
      Text(X(frame), y + 18, std::to_string(frame), "middle");
    }
    Text(kLeft + kPlotColumns / 2.0, y + 40, "frame", "middle");
    const std::int64_t per_column = (frames_ + kPlotColumns - 1) / kPlotColumns;
    if (per_column > 1) {
      Text(kLeft + kPlotColumns, y + 40,
           "each column: the largest count of up to " + std::to_string(per_column) + " frames",
           "end", " fill=\"#555\"");
    }
  }

  void Legend() {
    double x = kLeft;
    Text(x, 52, "cycle position:");
    x += 95;
    for (int p = 0; p < 5; ++p) {
      Rect(x, 42, 12, 12, kPositionColours[p]);
      Text(x + 16, 52, std::to_string(p));
      x += 34;
    }
    x += 20;
    Text(x, 52, "segments:");
    x += 70;
    for (const CadenceKind kind :
         {CadenceKind::kTelecine, CadenceKind::kInterlaced, CadenceKind::kProgressive,
          CadenceKind::kStill, CadenceKind::kMixed}) {
      Rect(x, 42, 12, 12, BandColour(kind));
      out_ << "<rect x=\"" << Number(x) << "\" y=\"42\" width=\"12\" height=\"12\" fill=\"none\" "
           << "stroke=\"#888\"/>\n";
      const std::string_view name = CadenceKindName(kind);
      Text(x + 16, 52, std::string(name));
      x += 26 + 7.0 * static_cast<double>(name.size());
    }
  }

  std::ostream& out_;
  const RunStats& stats_;
  std::int64_t frames_ = 1;  // at least one, so that an empty run still has axes
  std::int64_t count_step_ = 1;
  std::int64_t count_top_ = 1;
};

}  // namespace

void WriteSvgPlot(std::ostream& out, const RunStats& stats) { Plot(out, stats).Write(); }

}  // namespace vorlith::insight
