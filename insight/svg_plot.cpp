/*
 * Writes a run's plot as one SVG document: a fixed-size header and white background, then each
 * part drawn through a Canvas built over the same stream and stats.
 */
#include "svg_plot.h"

#include "plot_canvas.h"
#include "plot_parts.h"

namespace vorlith::insight {

void WriteSvgPlot(std::ostream& out, const RunStats& stats) {
  using namespace svg_plot;
  Canvas canvas(out, stats);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
      << "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // Called in this order because SVG paints later elements over earlier ones, so the bands lie
  // under the counts and the threshold.
  DrawTitle(canvas);
  DrawBands(canvas);
  DrawCountAxis(canvas);
  DrawCounts(canvas);
  DrawThreshold(canvas);
  DrawMotion(canvas);
  DrawFrameAxis(canvas);
  DrawLegend(canvas);
  out << "</svg>\n";
}

}  // namespace vorlith::insight
