// What a stream of 8-bit 4:2:0 frames is, whatever file it comes from: the
// frame size, the rate, the sample aspect, the field order and the colour
// tags (chroma siting and range), and which of its file's streams it is.
// A YUV4MPEG2 header reads into it and is written from it; the FFmpeg
// reader fills it from the decoder.
#pragma once

#include <cstdint>
#include <optional>

namespace vorlith::media {

// A rate or ratio n:d, both parts positive and at most INT32_MAX.
struct Ratio {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  friend bool operator==(const Ratio&, const Ratio&) = default;
};

// How the two fields of each frame relate, as the stream says it.
enum class FieldOrder { kUnstated, kProgressive, kTopFieldFirst, kBottomFieldFirst, kMixed };

// Where the chroma samples sit against the luma samples: centred between
// them (JPEG, MPEG-1), on the left one of each pair (MPEG-2) or at the top
// left one of each square (PAL DV).
enum class ChromaSiting { kUnstated, kCentre, kLeft, kTopLeft };

// Whether samples span the limited (16-235) or the full (0-255) range.
enum class ColourRange { kUnstated, kLimited, kFull };

struct StreamFormat {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::optional<Ratio> frame_rate;     // none where unknown
  std::optional<Ratio> sample_aspect;  // none where unknown
  FieldOrder field_order = FieldOrder::kUnstated;
  ChromaSiting chroma_siting = ChromaSiting::kUnstated;
  ColourRange colour_range = ColourRange::kUnstated;
  // The stream's index among the streams of its file, as ffmpeg numbers
  // them; none where the file holds this stream alone (y4m).
  std::optional<std::int32_t> stream_index;

  // Plane 0 is luma (width x height); planes 1 and 2 are chroma at half
  // size, rounded up for odd sizes.
  std::int32_t PlaneWidth(int plane) const { return plane == 0 ? width : (width + 1) / 2; }
  std::int32_t PlaneHeight(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
  // The bytes of the three planes of one frame.
  std::int64_t FrameBytes() const {
    return std::int64_t{PlaneWidth(0)} * PlaneHeight(0) +
           2 * std::int64_t{PlaneWidth(1)} * PlaneHeight(1);
  }
};

}  // namespace vorlith::media
