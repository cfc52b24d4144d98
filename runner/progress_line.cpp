/*
 * Formats the progress line from the frames done, a total that may be estimated, and the seconds
 * spent. The total, the share done and the time left appear only while the total is known and,
 * when estimated, not yet reached.
 */
#include "progress_line.h"

#include <cmath>
#include <cstdio>

namespace vorlith::runner {
namespace {

// "0:07", "12:34", "1:02:03".
std::string DurationText(double seconds) {
  // Negative times count as zero, and rounding is to whole seconds: 59.6 s prints as 1:00, and
  // 3723 s as 1:02:03.
  const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
  char text[48];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string ProgressLine(std::int64_t done, FrameTotal total, double seconds) {
  // With no time spent the rate is 0, which also leaves out the time left below.
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char text[160];
  // Once done reaches an estimated total, for example 6000 of ~6000, the total is dropped, so the
  // share cannot pass 100% and the time left cannot go negative.
  const bool known = total.frames > 0 && (!total.estimated || done < total.frames);
  if (!known) {
    std::snprintf(text, sizeof text, "frames %lld  %.1f fps", static_cast<long long>(done), rate);
    return text;
  }
  const double share = static_cast<double>(done) / static_cast<double>(total.frames);
  std::snprintf(text, sizeof text, "frames %lld/%s%lld  %.1f%%  %.1f fps",
                static_cast<long long>(done), total.estimated ? "~" : "",
                static_cast<long long>(total.frames), 100.0 * share, rate);
  std::string line = text;
  // Until a frame is done there is no speed to tell the time left by.
  if (rate > 0) {
    // The frames left divided by the average rate so far: 1391 frames at 204.4 fps is about 6.8 s,
    // shown as 0:07.
    line += "  " + DurationText(static_cast<double>(total.frames - done) / rate) + " left";
  }
  return line;
}

}  // namespace vorlith::runner
