#include "plot_parts.h"

#include <string>
#include <vector>

#include "film_layouts.h"
#include "plot_canvas.h"

namespace vorlith::insight::svg_plot {
namespace {

// The field order of a woven kind's band.
std::string OrderText(const CadenceSegment& segment) {
  if (segment.kind != CadenceKind::kTelecine && segment.kind != CadenceKind::kInterlaced) return "";
  switch (segment.field_order) {
    case FieldOrder::kTopFirst:
      return ", top first";
    case FieldOrder::kBottomFirst:
      return ", bottom first";
    case FieldOrder::kUnknown:
      break;
  }
  return ", order unknown";
}

// The band's label: its kind, with a telecine's pattern and the cycle
// positions of its woven frames, and a woven kind's field order.
std::string BandLabel(const CadenceSegment& segment) {
  std::string label(CadenceKindName(segment.kind));
  if (segment.kind == CadenceKind::kTelecine) {
    label += ' ' + std::string(CadencePattern(segment)) + " at ";
    const std::vector<std::string> runs = WovenPositionRuns(FilmOf(segment));
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (i > 0) label += '+';
      label += runs[i];
    }
  }
  return label + OrderText(segment);
}

// The band's label without positions and field order: its kind, with a
// telecine's pattern.
std::string ShortBandLabel(const CadenceSegment& segment) {
  std::string label(CadenceKindName(segment.kind));
  const std::string_view pattern = CadencePattern(segment);
  if (!pattern.empty()) label.append(" ").append(pattern);
  return label;
}

}  // namespace

// A shaded band per segment, labelled with what it is where it is wide
// enough for the words (with its kind alone where only that fits); thin
// lines mark where one segment gives way to the next.
void DrawBands(Canvas& canvas) {
  for (const CadenceSegment& segment : canvas.stats().segments) {
    const double x = canvas.X(segment.first);
    const double width = canvas.X(segment.last + 1) - x;
    canvas.Rect(x, kTop, width, kPlotHeight, BandColour(segment.kind));
    canvas.Rect(x, kMotionTop, width, kMotionHeight, BandColour(segment.kind));
    if (segment.first > 0) {
      canvas.Line(x, kTop, x, kTop + kPlotHeight, "stroke=\"#888\"");
      canvas.Line(x, kMotionTop, x, kMotionTop + kMotionHeight, "stroke=\"#888\"");
    }
    // About 7 pixels a character at this size.
    const auto fits = [&](const std::string& label) {
      return width >= 7.0 * static_cast<double>(label.size()) + 8;
    };
    std::string label = BandLabel(segment);
    if (!fits(label)) label = ShortBandLabel(segment);
    if (!fits(label)) label = CadenceKindName(segment.kind);
    if (fits(label)) canvas.Text(x + width / 2, kTop + 16, label, "middle", " fill=\"#444\"");
  }
}

}  // namespace vorlith::insight::svg_plot
