// The ways film can lie over a clip's frames, and what each predicts of a
// frame: every placement of every film pattern whose picture boundaries
// differ from the others', taken from which picture each field shows
// (PictureOfField), not written out pattern by pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "film_patterns.h"

namespace vorlith::insight {

// What a film placement says of one frame, against the frame before it.
struct FramePrediction {
  // Its two fields show two pictures.
  bool woven = false;
  // How many of its fields show the picture the previous frame's same field
  // showed: 1 is a field repeated while the other moved (pulldown), 2 a
  // picture held (the frame is still).
  std::uint8_t repeated = 0;
  // Its first field shows the picture of the previous frame's second field.
  bool pairs_across = false;

  friend bool operator==(const FramePrediction&, const FramePrediction&) = default;
};

FramePrediction PredictFrame(const FilmPlacement& placement, std::int64_t frame);

// One layout of film over the frames, and its predictions for the frames of
// one cycle (frame f has cycle[f % cycle.size()]).
struct FilmLayout {
  FilmPlacement placement;
  std::vector<FramePrediction> cycle;
  // Some frame of the cycle repeats a field or holds a picture; where none
  // does, only its pairs across tell it from interlaced video.
  bool repeats_fields = false;
};

// The layouts of FilmPatterns() that weave some frame (one whose frames
// each show one picture is progressive video, whatever it repeats), in the
// table's order. Placements whose picture boundaries coincide are one
// layout, given by the smallest offset. A pattern's layouts go in the order
// of the cycle position where their first run of woven frames begins, so
// that 3:2's are woven at 0 and 1, 1 and 2, and so on.
const std::vector<FilmLayout>& FilmLayouts();

// The cycle position (frame % CycleFrames) where the first run of frames
// that weave two pictures under `placement` begins (p for 3:2 woven at p
// and p + 1), or CycleFrames where every frame or none weaves.
std::int64_t FirstWovenRun(const FilmPlacement& placement);

// The cycle positions (frame % CycleFrames) of the frames that weave two
// pictures under `placement`, in cycle order from FirstWovenRun (so 3:2
// woven at 4 and 0 gives 4, 0).
std::vector<std::int64_t> WovenPositions(const FilmPlacement& placement);

// The same positions as a reader takes them: each run of three or more
// consecutive positions as "first-last", the others alone ("2", "3";
// "7-18" for the woven half of euro pulldown).
std::vector<std::string> WovenPositionRuns(const FilmPlacement& placement);

}  // namespace vorlith::insight
