// The page the run's plot is drawn on: its layout, its colours, the scales
// from frames and counts to the page, and the SVG shapes the parts of the
// plot are drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "run_stats.h"
#include "svg_plot.h"

namespace vorlith::insight::svg_plot {

// The page: the plot area, with room for the title and legend above it and
// the axes' numbers and names around it.
inline constexpr double kLeft = 80;
inline constexpr double kTop = 78;
inline constexpr double kPlotHeight = 360;
inline constexpr double kRight = 50;  // room for the threshold's label
// Below the counts, a strip of the motion: the share of the evidence's
// blocks where a field moved.
inline constexpr double kMotionGap = 14;
inline constexpr double kMotionHeight = 70;
inline constexpr double kMotionTop = kTop + kPlotHeight + kMotionGap;
inline constexpr double kWidth = kLeft + kPlotColumns + kRight;
inline constexpr double kHeight = kMotionTop + kMotionHeight + 62;
inline constexpr const char* kMotionColour = "#555";

// Told apart by people with any colour vision (the Okabe-Ito palette).
inline constexpr std::array<const char*, 5> kPositionColours = {"#0072B2", "#E69F00", "#009E73",
                                                                "#D55E00", "#CC79A7"};

// The band of a segment of `kind`.
const char* BandColour(CadenceKind kind);

// A number with one decimal, as the page's coordinates are written.
std::string Number(double value);

// A step of 1, 2 or 5 times a power of ten that divides `range` into at
// most `ticks` parts.
std::int64_t TickStep(std::int64_t range, std::int64_t ticks);

// A line through points, broken where a value is missing. A line of no
// length starts each piece, so that a lone point shows as a dot.
class BrokenLine {
 public:
  void To(double x, double y);
  void Break() { drawing_ = false; }
  // Writes the line as a round-jointed path of `stroke` (its colour and
  // width), unless it has no point.
  void Write(std::ostream& out, const std::string& stroke) const;

 private:
  std::string path_;
  bool drawing_ = false;
};

// The run's stats and the stream the page goes to, and the scales of the
// counts' plot: frames across it, counts up it to a round number above the
// largest count (and the threshold).
class Canvas {
 public:
  Canvas(std::ostream& out, const RunStats& stats);

  std::ostream& out() { return out_; }
  const RunStats& stats() const { return stats_; }
  std::int64_t frames() const { return frames_; }
  std::int64_t count_step() const { return count_step_; }
  std::int64_t count_top() const { return count_top_; }

  double X(std::int64_t frame) const;
  // At the top of the plot for a count above the scale.
  double Y(std::int64_t count) const;
  // Marks a bar or a line's point at `x` whose `count` is above the scale:
  // a break across it, its count over the plot.
  void CutOff(double x, std::int64_t count);
  bool any_cut_off() const { return cut_off_; }

  void Text(double x, double y, const std::string& text, const char* anchor = "start",
            const char* extra = "");
  void Rect(double x, double y, double width, double height, const char* fill);
  void Line(double x1, double y1, double x2, double y2, const char* style);

 private:
  std::ostream& out_;
  const RunStats& stats_;
  std::int64_t frames_ = 1;  // at least one, so that an empty run still has axes
  std::int64_t count_step_ = 1;
  std::int64_t count_top_ = 1;
  bool cut_off_ = false;
  double last_count_x_ = 0;  // where the last cut-off count was written
  static constexpr double kCutOffCountWidth = 36;
};

}  // namespace vorlith::insight::svg_plot
