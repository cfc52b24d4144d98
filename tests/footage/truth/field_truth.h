// The truth of a case from the numbers its numbered clip's fields carry
// after the case's chain: which source picture each field shows, and from
// the parts of the case what each frame is.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "numbered_code.h"
#include "truth_table.h"

namespace vorlith::footage {

// A run of source pictures that one chain made into frames of one kind.
struct Part {
  TruthKind kind = TruthKind::kProgressive;
  bool soft_telecine = false;  // progressive film flagged for pulldown
  int first_picture = 0;
  int pictures = 0;
  double video_share = 0;  // hybrid: the share of the picture's rows the video covers
};

// Parts as make-cases.sh names them: KIND:FIRST:COUNT,... with KIND
// telecine, interlaced, progressive, still, blended, hybrid or soft, a
// hybrid part with its video share after another colon. Throws
// std::runtime_error naming what is wrong.
std::vector<Part> ParseParts(std::string_view text);

struct FrameFields {
  FieldNumbers top, bottom;
};

// Whether the field of `parity` (0 top, 1 bottom) barely differs between two
// source pictures (the earlier first).
using FieldsBarelyDiffer = std::function<bool(int before, int after, int parity)>;

// A row for each frame. The field order of a telecine, hybrid or blended
// part comes from its woven frames' cadence input numbers (the earlier
// frame's field is the first), that of an interlaced part from its
// pictures. The film of a telecine or hybrid part is the pattern whose
// picture boundaries are where the cadence step's output fields change
// input frame (FilmLayoutOf), and a frame's film offset that layout moved
// by the frames cut or joined in front of it since; a 3:2 frame's phase
// comes the same way. A field of a blended part whose picture is
// kBlendedPicture belongs to the part of the other field, or of the frame
// before. Throws std::runtime_error, naming the frame or the part, where
// the numbers contradict the parts: a picture outside them, a frame of two
// parts, a blend outside a blended part, a woven progressive or still
// frame, field orders that disagree, no woven frame in a woven part, film
// that follows no pattern.
std::vector<TruthRow> DeriveTruth(const std::vector<FrameFields>& frames,
                                  const std::vector<Part>& parts,
                                  const FieldsBarelyDiffer& barely_differ);

}  // namespace vorlith::footage
