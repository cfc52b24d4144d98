#include "picture_match.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vorlith::footage {
namespace {

constexpr double kIdenticalPsnr = 99.0;

double PsnrOf(std::uint64_t squared_error, std::size_t samples) {
  if (squared_error == 0) return kIdenticalPsnr;
  const double mean = static_cast<double>(squared_error) / static_cast<double>(samples);
  return 10.0 * std::log10(255.0 * 255.0 / mean);
}

// The largest sum of squared differences over `samples` that still reaches
// `psnr`.
std::uint64_t SquaredErrorFor(double psnr, std::size_t samples) {
  return static_cast<std::uint64_t>(255.0 * 255.0 * static_cast<double>(samples) /
                                    std::pow(10.0, psnr / 10.0));
}

// Pictures in the order they are tried: the one after the cursor first,
// then outwards on both sides, so that the nearest is usually found early
// and the rest are given up after a few rows.
std::vector<int> SearchOrder(int cursor, int pictures) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(pictures));
  const int start = std::clamp(cursor + 1, 0, std::max(pictures - 1, 0));
  for (int step = 0; static_cast<int>(order.size()) < pictures; ++step) {
    if (start + step < pictures) order.push_back(start + step);
    if (step > 0 && start - step >= 0) order.push_back(start - step);
  }
  return order;
}

}  // namespace

PictureMatcher::PictureMatcher(const std::vector<LumaPicture>& sources,
                               std::vector<std::int64_t> shows)
    : sources_(sources), shows_(std::move(shows)), shown_(sources.size(), 0) {
  shows_.resize(sources.size(), 0);
}

bool PictureMatcher::Owed(int picture) const {
  const auto at = static_cast<std::size_t>(picture);
  return shown_[at] < shows_[at];
}

std::uint64_t PictureMatcher::SquaredError(const LumaPicture& frame, int picture,
                                           std::uint64_t limit) const {
  const std::uint8_t* a = frame.samples.data();
  const std::uint8_t* b = sources_[static_cast<std::size_t>(picture)].samples.data();
  const auto width = static_cast<std::size_t>(frame.width);
  std::uint64_t sum = 0;
  for (int row = 0; row < frame.height && sum <= limit; ++row) {
    std::uint32_t row_sum = 0;  // at most 65025 a sample: a row of 66051 samples fits
    for (std::size_t x = 0; x < width; ++x) {
      const int d = a[x] - b[x];
      row_sum += static_cast<std::uint32_t>(d * d);
    }
    sum += row_sum;
    a += width;
    b += width;
  }
  return sum;
}

PictureMatch PictureMatcher::Match(const LumaPicture& frame) {
  const int pictures = static_cast<int>(sources_.size());
  if (pictures == 0 || frame.width != sources_[0].width || frame.height != sources_[0].height) {
    return {};
  }
  const std::size_t samples = frame.samples.size();
  const double alike = std::pow(10.0, kAlikePsnr / 10.0);
  const std::uint64_t match_limit = SquaredErrorFor(kMatchPsnr, samples);
  std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::pair<int, std::uint64_t>> near;
  for (const int picture : SearchOrder(cursor_, pictures)) {
    const auto alike_limit = static_cast<double>(best) * alike;
    const std::uint64_t limit = alike_limit < static_cast<double>(match_limit)
                                    ? static_cast<std::uint64_t>(alike_limit)
                                    : match_limit;
    const std::uint64_t error = SquaredError(frame, picture, limit);
    if (error > limit) continue;
    best = std::min(best, error);
    near.emplace_back(picture, error);
  }
  if (near.empty()) return {};
  // Of the pictures alike to the nearest, the earliest from the cursor on
  // that is owed; when none is, the nearest (of equals, the one nearest the
  // cursor).
  std::optional<int> chosen;
  std::uint64_t chosen_error = best;
  for (const auto& [picture, error] : near) {
    if (static_cast<double>(error) > static_cast<double>(best) * alike) continue;
    if (picture >= cursor_ && Owed(picture) && (!chosen || picture < *chosen)) {
      chosen = picture;
      chosen_error = error;
    }
  }
  if (!chosen) {
    for (const auto& [picture, error] : near) {
      if (error == best && !chosen) chosen = picture;
    }
  }
  ++shown_[static_cast<std::size_t>(*chosen)];
  cursor_ = std::max(cursor_, *chosen);
  return {chosen, PsnrOf(chosen_error, samples)};
}

}  // namespace vorlith::footage
