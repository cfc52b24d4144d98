// Which source picture each frame of a recipe's result shows: the source
// picture nearest to it by the PSNR of their luma, taken frame by frame in
// the result's order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "source_pictures.h"

namespace vorlith::footage {

// A frame matches a picture when their luma PSNR reaches this.
inline constexpr double kMatchPsnr = 28.0;

// Pictures that come within this of the nearest one's PSNR look alike (a
// still stretch, or slow motion through compression). Of those the frame
// is taken for the earliest, from the latest picture taken so far on, that
// the result has not yet shown as often as the source does; so the frames
// of a still stretch are told apart by their order.
inline constexpr double kAlikePsnr = 1.0;

struct PictureMatch {
  // The picture the frame shows; none when no picture reaches kMatchPsnr.
  std::optional<int> picture;
  double psnr = 0;  // to `picture` (99 for identical luma); 0 without one
};

// Matches the frames of a result, in their order, against the source
// pictures (all of one size; a frame of another size matches none).
class PictureMatcher {
 public:
  // `shows[p]` is how many frames of a right result show picture p.
  PictureMatcher(const std::vector<LumaPicture>& sources, std::vector<std::int64_t> shows);

  PictureMatch Match(const LumaPicture& frame);

 private:
  // The sum of squared differences of the two pictures, or a number above
  // `limit` once the sum passes it (the rest is not worth adding up).
  std::uint64_t SquaredError(const LumaPicture& frame, int picture, std::uint64_t limit) const;
  // Whether the result has shown `picture` less often than the source does.
  bool Owed(int picture) const;

  const std::vector<LumaPicture>& sources_;
  std::vector<std::int64_t> shows_;
  std::vector<std::int64_t> shown_;
  // The latest picture a frame was taken for; -1 before the first.
  int cursor_ = -1;
};

}  // namespace vorlith::footage
