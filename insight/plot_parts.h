// The parts of the run's plot, each drawn on the page in turn (see
// WriteSvgPlot): the title and legend above, the segments' bands, the
// axes, the counts' bars (or lines, for a long clip), the threshold, and
// the strip of the motion below.
#pragma once

#include "plot_canvas.h"

namespace vorlith::insight::svg_plot {

void DrawTitle(Canvas& canvas);
void DrawBands(Canvas& canvas);
void DrawCountAxis(Canvas& canvas);
void DrawCounts(Canvas& canvas);
void DrawThreshold(Canvas& canvas);
void DrawMotion(Canvas& canvas);
void DrawFrameAxis(Canvas& canvas);
void DrawLegend(Canvas& canvas);

}  // namespace vorlith::insight::svg_plot
