#include "plot_parts.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "plot_canvas.h"

namespace vorlith::insight::svg_plot {
namespace {

// The largest count of each cycle position among the frames of each column
// (frames / columns of them, give or take one); -1 where none of them was
// reported.
using ColumnPeaks = std::vector<std::array<std::int64_t, 5>>;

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

void DrawBars(Canvas& canvas) {
  const double width = static_cast<double>(kPlotColumns) / static_cast<double>(canvas.frames());
  const double gap = width >= 4 ? width / 5 : 0;  // wide bars stand apart
  ForEachReportedFrame(canvas.stats().tally.records(), canvas.stats().frames,
                       [&](std::int64_t frame, std::int64_t blocks) {
                         const double top = canvas.Y(blocks);
                         canvas.Rect(canvas.X(frame) + gap / 2, top, width - gap,
                                     std::max(kTop + kPlotHeight - top, 1.0),
                                     kPositionColours[static_cast<std::size_t>(frame % 5)]);
                         if (blocks > canvas.count_top()) {
                           canvas.CutOff(canvas.X(frame) + width / 2, blocks);
                         }
                       });
}

void DrawPeakLines(Canvas& canvas) {
  const ColumnPeaks peaks = PeaksByColumn(canvas.stats(), kPlotColumns);
  for (std::size_t p = 0; p < kPositionColours.size(); ++p) {
    BrokenLine line;
    std::vector<std::size_t> cut_off;  // columns
    for (std::size_t c = 0; c < peaks.size(); ++c) {
      const std::int64_t peak = peaks[c][p];
      if (peak < 0) {
        line.Break();
      } else {
        line.To(kLeft + static_cast<double>(c) + 0.5, canvas.Y(peak));
        if (peak > canvas.count_top()) cut_off.push_back(c);
      }
    }
    line.Write(canvas.out(), std::string("stroke=\"") + kPositionColours[p] +
                                 "\" stroke-width=\"2\" stroke-opacity=\"0.85\"");
    for (const std::size_t c : cut_off) {
      canvas.CutOff(kLeft + static_cast<double>(c) + 0.5, peaks[c][p]);
    }
  }
}

}  // namespace

// While every frame has a column of its own, a bar per reported frame.
// Longer clips get a line per position through the columns' peaks, broken
// where a column has no report of that position: bars of five positions
// squeezed into one pixel would blur into one colour.
void DrawCounts(Canvas& canvas) {
  if (canvas.frames() <= kPlotColumns) {
    DrawBars(canvas);
  } else {
    DrawPeakLines(canvas);
  }
}

}  // namespace vorlith::insight::svg_plot
