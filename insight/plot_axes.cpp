/*
 * Draws the plot's axes and its threshold line on the Canvas, writing SVG through its Line and
 * Text and placing everything with its X and Y scales. The count axis gets a faint gridline, a
 * tick and a number at each count_step up to count_top. The threshold, where set, is a dashed
 * line. The frame axis sits under the motion strip and adds notes on cut-off counts and on columns
 * that merge frames. DrawFrameAxis reads any_cut_off, so it must run after the counts are drawn.
 */
#include "plot_parts.h"

#include <string>

#include "plot_canvas.h"

namespace vorlith::insight::svg_plot {

void DrawCountAxis(Canvas& canvas) {
  // count_top is a multiple of count_step, so the last tick lands on the top; for example, a top
  // count of 130 gives a step of 50 and ticks at 0, 50, 100 and 150.
  for (std::int64_t count = 0; count <= canvas.count_top(); count += canvas.count_step()) {
    const double y = canvas.Y(count);
    canvas.Line(kLeft, y, kLeft + kPlotColumns, y, "stroke=\"#000\" stroke-opacity=\"0.08\"");
    canvas.Line(kLeft - 5, y, kLeft, y, "stroke=\"#000\"");
    canvas.Text(kLeft - 8, y + 4, std::to_string(count), "end");
  }
  canvas.Line(kLeft, kTop, kLeft, kTop + kPlotHeight, "stroke=\"#000\"");
  canvas.Text(18, kTop + kPlotHeight / 2, "combed blocks", "middle",
              (" transform=\"rotate(-90 18 " + Number(kTop + kPlotHeight / 2) + ")\"").c_str());
}

void DrawThreshold(Canvas& canvas) {
  // A run with no threshold, or a negative one, gets no line.
  if (!canvas.stats().threshold || *canvas.stats().threshold < 0) return;
  const double y = canvas.Y(*canvas.stats().threshold);
  canvas.Line(kLeft, y, kLeft + kPlotColumns, y,
              "stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  canvas.Text(kLeft + kPlotColumns + 4, y + 4, "th=" + std::to_string(*canvas.stats().threshold));
}

void DrawFrameAxis(Canvas& canvas) {
  const double y = kMotionTop + kMotionHeight;
  canvas.Line(kLeft, y, kLeft + kPlotColumns, y, "stroke=\"#000\"");
  // At most ten steps; for example, 240 frames gives a step of 50 and ticks at 0 through 200.
  for (std::int64_t frame = 0, step = TickStep(canvas.frames(), 10); frame <= canvas.frames();
       frame += step) {
    canvas.Line(canvas.X(frame), y, canvas.X(frame), y + 5, "stroke=\"#000\"");
    canvas.Text(canvas.X(frame), y + 18, std::to_string(frame), "middle");
  }
  canvas.Text(kLeft + kPlotColumns / 2.0, y + 40, "frame", "middle");
  if (canvas.any_cut_off()) {
    canvas.Text(kLeft, y + 40,
                "counts above " + std::to_string(canvas.count_top()) +
                    " cut off at the top, their values over them",
                "start", " fill=\"#555\"");
  }
  // Frames per column, rounded up: 2.5 frames a column gives 3.
  const std::int64_t per_column = (canvas.frames() + kPlotColumns - 1) / kPlotColumns;
  if (per_column > 1) {
    canvas.Text(kLeft + kPlotColumns, y + 40,
                "each column: the largest count of up to " + std::to_string(per_column) + " frames",
                "end", " fill=\"#555\"");
  }
}

}  // namespace vorlith::insight::svg_plot
