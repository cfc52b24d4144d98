/*
 * Derives the distinct ways each film pattern can lie over a clip's frames, with what each
 * predicts frame by frame. Every offset within a pattern's cycle is tried, and offsets whose
 * picture-start signature matches an earlier one are dropped. The remaining offsets keep one cycle
 * of PredictFrame results if some frame weaves two pictures. PredictFrame, FirstWovenRun and the
 * woven-position helpers all rest on PictureOfField, which accepts negative fields, so frame 0 can
 * be compared with the previous cycle's last frame.
 */
#include "film_layouts.h"

#include <algorithm>

namespace vorlith::insight {
namespace {

// placement.pattern must be a valid index into FilmPatterns().
const FilmPattern& PatternOf(const FilmPlacement& placement) {
  return FilmPatterns()[static_cast<std::size_t>(placement.pattern)];
}

// Which fields of one cycle begin a new picture: the layout's signature.
std::vector<bool> PictureStarts(const FilmPlacement& placement) {
  const std::int64_t fields = CycleFields(PatternOf(placement));
  std::vector<bool> starts(static_cast<std::size_t>(fields));
  // At g = 0 this compares with field -1, the last field of the previous cycle, so the signature
  // wraps across the cycle boundary.
  for (std::int64_t g = 0; g < fields; ++g) {
    starts[static_cast<std::size_t>(g)] =
        PictureOfField(placement, g) != PictureOfField(placement, g - 1);
  }
  return starts;
}

std::vector<FilmLayout> LayoutsOf(int pattern) {
  std::vector<FilmLayout> layouts;
  std::vector<std::vector<bool>> seen;
  const std::int64_t fields = CycleFields(FilmPatterns()[static_cast<std::size_t>(pattern)]);
  for (std::int64_t offset = 0; offset < fields; ++offset) {
    const FilmPlacement placement{pattern, offset};
    std::vector<bool> starts = PictureStarts(placement);
    // Offsets are tried in increasing order, so a repeated signature keeps the layout with the
    // smallest offset.
    if (std::find(seen.begin(), seen.end(), starts) != seen.end()) continue;
    seen.push_back(std::move(starts));
    FilmLayout layout{placement, {}, false};
    bool weaves = false;
    // CycleFields is always even, so fields / 2 is exactly one cycle's frames.
    for (std::int64_t f = 0; f < fields / 2; ++f) {
      const FramePrediction prediction = PredictFrame(placement, f);
      weaves = weaves || prediction.woven;
      layout.repeats_fields = layout.repeats_fields || prediction.repeated > 0;
      layout.cycle.push_back(prediction);
    }
    // A layout in which no frame weaves is dropped.
    if (weaves) layouts.push_back(std::move(layout));
  }
  // The sort is stable, so layouts sharing a first woven run stay in offset order.
  std::stable_sort(layouts.begin(), layouts.end(), [](const FilmLayout& a, const FilmLayout& b) {
    return FirstWovenRun(a.placement) < FirstWovenRun(b.placement);
  });
  return layouts;
}

std::vector<FilmLayout> AllLayouts() {
  std::vector<FilmLayout> layouts;
  for (std::size_t p = 0; p < FilmPatterns().size(); ++p) {
    for (FilmLayout& layout : LayoutsOf(static_cast<int>(p))) layouts.push_back(std::move(layout));
  }
  return layouts;
}

}  // namespace

FramePrediction PredictFrame(const FilmPlacement& placement, std::int64_t frame) {
  // Frame f holds fields 2f and 2f + 1, and the previous frame holds 2f - 2 and 2f - 1. For
  // example, a held picture matches both fields and gives repeated = 2.
  const std::int64_t first = PictureOfField(placement, 2 * frame);
  const std::int64_t second = PictureOfField(placement, 2 * frame + 1);
  const std::int64_t first_before = PictureOfField(placement, 2 * frame - 2);
  const std::int64_t second_before = PictureOfField(placement, 2 * frame - 1);
  return {first != second,
          static_cast<std::uint8_t>((first == first_before) + (second == second_before)),
          first == second_before};
}

const std::vector<FilmLayout>& FilmLayouts() {
  // The table is built once, on the first call, and shared afterwards.
  static const std::vector<FilmLayout> layouts = AllLayouts();
  return layouts;
}

std::int64_t FirstWovenRun(const FilmPlacement& placement) {
  const std::int64_t frames = CycleFrames(PatternOf(placement));
  for (std::int64_t f = 0; f < frames; ++f) {
    // A run begins at f when f weaves and f - 1 does not. At f = 0, f - 1 is the previous cycle's
    // last frame.
    if (WeavesTwoPictures(placement, f) && !WeavesTwoPictures(placement, f - 1)) return f;
  }
  return frames;
}

std::vector<std::int64_t> WovenPositions(const FilmPlacement& placement) {
  std::vector<std::int64_t> positions;
  const std::int64_t frames = CycleFrames(PatternOf(placement));
  // The "none found" value `frames` wraps to 0 here, so the walk starts at position 0.
  const std::int64_t first = FirstWovenRun(placement) % frames;
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::int64_t f = (first + i) % frames;
    if (WeavesTwoPictures(placement, f)) positions.push_back(f);
  }
  return positions;
}

std::vector<std::string> WovenPositionRuns(const FilmPlacement& placement) {
  const std::vector<std::int64_t> positions = WovenPositions(placement);
  std::vector<std::string> runs;
  // Consecutive positions are never joined across the wrap, so 4, 0 stays two entries. For
  // example, 7, 8, 9, 11 gives "7-9" and "11".
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t end = i + 1;
    while (end < positions.size() && positions[end] == positions[end - 1] + 1) ++end;
    if (end - i >= 3) {
      runs.push_back(std::to_string(positions[i]) + '-' + std::to_string(positions[end - 1]));
    } else {
      for (std::size_t j = i; j < end; ++j) runs.push_back(std::to_string(positions[j]));
    }
    i = end;
  }
  return runs;
}

}  // namespace vorlith::insight
