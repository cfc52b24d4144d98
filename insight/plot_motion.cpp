#include "plot_parts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plot_canvas.h"

namespace vorlith::insight::svg_plot {
namespace {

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

}  // namespace

// The strip of the motion under the counts: a line through each frame's
// motion (or each column's largest, for a long clip), broken where
// nothing was measured, on a scale up to the largest motion.
void DrawMotion(Canvas& canvas) {
  const double bottom = kMotionTop + kMotionHeight;
  const std::int64_t frames = canvas.stats().frames;
  const bool by_frame = frames <= kPlotColumns;
  const std::vector<std::int64_t> motion =
      by_frame ? std::vector<std::int64_t>() : MotionByColumn(canvas.stats(), kPlotColumns);
  const std::int64_t points = by_frame ? frames : kPlotColumns;
  const auto value_at = [&](std::int64_t i) {
    return by_frame ? MotionOf(canvas.stats(), i) : motion[static_cast<std::size_t>(i)];
  };
  std::int64_t largest = 1;  // hundredths of a percent
  for (std::int64_t i = 0; i < points; ++i) largest = std::max(largest, value_at(i));
  const std::int64_t step = TickStep((largest + 99) / 100, 2);  // whole percents
  const std::int64_t top = ((largest + 99) / 100 + step - 1) / step * step * 100;
  canvas.Line(kLeft, kMotionTop, kLeft, bottom, "stroke=\"#000\"");
  for (std::int64_t hundredths = 0; hundredths <= top; hundredths += step * 100) {
    const double y =
        bottom - kMotionHeight * static_cast<double>(hundredths) / static_cast<double>(top);
    canvas.Line(kLeft - 5, y, kLeft, y, "stroke=\"#000\"");
    canvas.Text(kLeft - 8, y + 4, std::to_string(hundredths / 100) + "%", "end");
  }
  canvas.Text(
      18, kMotionTop + kMotionHeight / 2, "moved", "middle",
      (" transform=\"rotate(-90 18 " + Number(kMotionTop + kMotionHeight / 2) + ")\"").c_str());
  BrokenLine line;
  for (std::int64_t i = 0; i < points; ++i) {
    const std::int64_t value = value_at(i);
    if (value < 0) {
      line.Break();
      continue;
    }
    const double x =
        by_frame ? (canvas.X(i) + canvas.X(i + 1)) / 2 : kLeft + static_cast<double>(i) + 0.5;
    line.To(x, bottom - kMotionHeight * static_cast<double>(value) / static_cast<double>(top));
  }
  line.Write(canvas.out(), std::string("stroke=\"") + kMotionColour + "\" stroke-width=\"1.5\"");
}

}  // namespace vorlith::insight::svg_plot
