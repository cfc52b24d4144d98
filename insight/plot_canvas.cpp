#include "plot_canvas.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "text_escapes.h"

namespace vorlith::insight::svg_plot {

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

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::int64_t TickStep(std::int64_t range, std::int64_t ticks) {
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t factor : {1, 2, 5}) {
      if (range <= factor * power * ticks) return factor * power;
    }
  }
}

void BrokenLine::To(double x, double y) {
  const std::string point = Number(x) + ' ' + Number(y);
  path_ += drawing_ ? " L" + point : " M" + point + " l0 0";
  drawing_ = true;
}

void BrokenLine::Write(std::ostream& out, const std::string& stroke) const {
  if (path_.empty()) return;
  out << "<path d=\"" << path_.substr(1) << "\" fill=\"none\" " << stroke
      << " stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
}

// The largest count the scale reaches: every count, unless a few stand far
// above the rest, as a scene cut's spike stands over a clip's ordinary
// counts. The scale then ends at twice the count that 99 of every 100
// reported frames stay within (and not below a hundredth of the blocks, so
// that a clip of clean frames keeps its rare combed ones in view), and
// what is above is cut off.
std::int64_t ScaleTop(const RunStats& stats) {
  std::vector<std::uint32_t> counts;
  ForEachReportedFrame(stats.tally.records(), stats.frames, [&](std::int64_t, std::int64_t blocks) {
    counts.push_back(static_cast<std::uint32_t>(blocks));
  });
  if (counts.empty()) return 0;
  const std::int64_t largest = *std::max_element(counts.begin(), counts.end());
  const auto ordinary =
      counts.begin() + static_cast<std::ptrdiff_t>((counts.size() - 1) * 99 / 100);
  std::nth_element(counts.begin(), ordinary, counts.end());
  return std::min(
      largest, std::max<std::int64_t>(2 * std::int64_t{*ordinary}, stats.blocks_per_frame / 100));
}

Canvas::Canvas(std::ostream& out, const RunStats& stats) : out_(out), stats_(stats) {
  frames_ = std::max<std::int64_t>(stats.frames, 1);
  std::int64_t top = ScaleTop(stats);
  if (stats.threshold) top = std::max(top, BoundedBlocks(*stats.threshold));
  count_step_ = TickStep(std::max<std::int64_t>(top, 1), 6);
  count_top_ = (std::max<std::int64_t>(top, 1) + count_step_ - 1) / count_step_ * count_step_;
}

double Canvas::X(std::int64_t frame) const {
  return kLeft + static_cast<double>(frame) * kPlotColumns / static_cast<double>(frames_);
}

double Canvas::Y(std::int64_t count) const {
  return kTop + kPlotHeight -
         static_cast<double>(std::min(count, count_top_)) * kPlotHeight /
             static_cast<double>(count_top_);
}

void Canvas::CutOff(double x, std::int64_t count) {
  Line(x - 4, kTop + 5, x + 4, kTop + 1, "stroke=\"#fff\" stroke-width=\"2\"");
  // Counts close together would overlap: the first of them speaks for
  // the rest.
  if (!cut_off_ || x >= last_count_x_ + kCutOffCountWidth) {
    Text(x, kTop - 4, std::to_string(count), "middle", " font-size=\"9\" fill=\"#444\"");
    last_count_x_ = x;
  }
  cut_off_ = true;
}

void Canvas::Text(double x, double y, const std::string& text, const char* anchor,
                  const char* extra) {
  out_ << "<text x=\"" << Number(x) << "\" y=\"" << Number(y) << "\" text-anchor=\"" << anchor
       << "\"" << extra << '>' << XmlText(text) << "</text>\n";
}

void Canvas::Rect(double x, double y, double width, double height, const char* fill) {
  out_ << "<rect x=\"" << Number(x) << "\" y=\"" << Number(y) << "\" width=\"" << Number(width)
       << "\" height=\"" << Number(height) << "\" fill=\"" << fill << "\"/>\n";
}

void Canvas::Line(double x1, double y1, double x2, double y2, const char* style) {
  out_ << "<line x1=\"" << Number(x1) << "\" y1=\"" << Number(y1) << "\" x2=\"" << Number(x2)
       << "\" y2=\"" << Number(y2) << "\" " << style << "/>\n";
}

}  // namespace vorlith::insight::svg_plot
