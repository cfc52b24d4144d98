// The fix that follows from a clip's cadence segments: an ffmpeg filter
// script that gives back the pictures the clip was made from, each segment
// treated by its kind, and the frame rate of each segment's result.
//
// The script is for
//   ffmpeg -i INPUT -filter_complex_script FILE -map '[ivtc]' -fps_mode passthrough ...
// It reads the stream framehost read (by its index in the file) and nothing
// else, and passes its frames once through one chain into [ivtc], whose
// filters switch on and off by frame number (framehost numbers frames as
// ffmpeg decodes them), so that its cost grows with the frames alone:
//  - telecine: each frame's fields matched (fieldmatch) at the segment's
//    field order, what stays combed deinterlaced, and the frames that the
//    segment's film pattern repeats dropped (none for 2:2, one in five for
//    3:2 and 2:3:3:2, one in 25 for 2:2:2:2:2:2:2:2:2:2:2:3, three in five
//    for 5:5), one frame kept for each picture; the film frames left are
//    spread evenly over the segment's time;
//  - interlaced: bwdif at the segment's field order, a frame for each field
//    or for each frame;
//  - mixed: fieldmatch with what stays combed deinterlaced, nothing dropped;
//  - progressive, still, soft telecine: the frames as they are.
// Where the stream's rate is known, every frame's time is set from where
// its segment begins in the input, in a time base that holds the times of
// film frames, frames and fields exactly, so the result has a varying frame
// rate, lasts as long as the input and declares the highest of its rates.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cadence_segments.h"

namespace vorlith::insight {

// Frames a second as numerator/denominator, both positive.
struct FrameRate {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// What woven video becomes: a frame for each field (the motion it was shot
// with), or one for each frame.
enum class InterlacedRate { kField, kFrame };

struct IvtcSettings {
  std::optional<FrameRate> stream_rate;  // the input's frame rate, where known
  InterlacedRate interlaced = InterlacedRate::kField;
  // The index in its file of the stream framehost read; none where the
  // input has one stream only as framehost sees it (y4m).
  std::optional<int> stream_index;
};

// "24000/1001": the rate in lowest terms.
std::string FrameRateText(FrameRate rate);

// Inverse telecine of `film`: once its fields are matched, each frame shows
// the picture of its first field (fieldmatch keeps the field of its order
// and finds the other among the neighbours), so a frame is kept where that
// picture is not the one the frame before showed: one frame for each
// picture, the first that shows it. Frames are counted from the clip's
// first, as the placement's fields are.
bool KeepsFilmFrame(const FilmPlacement& film, std::int64_t frame);

// The frames from `first` to `last` (inclusive) that KeepsFilmFrame keeps.
std::int64_t FilmFramesKept(const FilmPlacement& film, std::int64_t first, std::int64_t last);

// The rate of `film`'s pictures carried at `stream` frames a second: its
// pictures in a cycle over the cycle's duration (4/5 of the stream's for
// 3:2, the stream's for 2:2, 24/25 of it for 2:2:2:2:2:2:2:2:2:2:2:3).
FrameRate FilmRate(const FilmPlacement& film, FrameRate stream);

// The frame rate of a segment's result: for telecine its film's rate
// (FilmRate of FilmOf), for interlaced twice the stream's (a frame for each
// field) or the stream's, for the other kinds the stream's. None when the
// stream's rate is unknown.
std::optional<FrameRate> IvtcRate(const CadenceSegment& segment, const IvtcSettings& settings);

// The frames a segment's treatment gives: telecine the frames its film
// keeps (FilmFramesKept of FilmOf), interlaced two a frame at the field
// rate, the others one a frame.
std::int64_t IvtcFrames(const CadenceSegment& segment, InterlacedRate interlaced);

// Writes the script for `segments`, which cover the clip's frames in order
// (none for an empty clip, whose script passes the stream through).
void WriteIvtcScript(std::ostream& out, const std::vector<CadenceSegment>& segments,
                     const IvtcSettings& settings);

}  // namespace vorlith::insight
