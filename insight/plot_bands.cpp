#include "plot_parts.h"

#include <string>

#include "plot_canvas.h"

namespace vorlith::insight::svg_plot {

// A shaded band per segment, labelled with its kind where it is wide
// enough for the words; thin lines mark where one segment gives way to
// the next.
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
    std::string label(CadenceKindName(segment.kind));
    if (segment.kind == CadenceKind::kTelecine) {
      label += ' ' + std::to_string(segment.woven_position) + '+' +
               std::to_string((segment.woven_position + 1) % 5);
    }
    // About 7 pixels a character at this size.
    if (width >= 7.0 * static_cast<double>(label.size()) + 8) {
      canvas.Text(x + width / 2, kTop + 16, label, "middle", " fill=\"#444\"");
    }
  }
}

}  // namespace vorlith::insight::svg_plot
