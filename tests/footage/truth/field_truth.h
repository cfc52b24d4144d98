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
};

// Parts as make-cases.sh names them: KIND:FIRST:COUNT,... with KIND
// telecine, interlaced, progressive, still or soft. Throws std::runtime_error
// naming what is wrong.
std::vector<Part> ParseParts(std::string_view text);

struct FrameFields {
  FieldNumbers top, bottom;
};

// Whether the field of `parity` (0 top, 1 bottom) barely differs between two
// source pictures (the earlier first).
using FieldsBarelyDiffer = std::function<bool(int before, int after, int parity)>;

// A row for each frame. The field order of a telecine part comes from its
// woven frames' cadence input numbers (the earlier film frame's field is
// the first), that of an interlaced part from its pictures; the phase of a
// telecine frame from where the cadence step weaves (the two adjacent
// positions of its output, modulo 5, whose fields come from two film
// frames), moved by the frames cut or joined in front of it since. Throws
// std::runtime_error, naming the frame, where the numbers contradict the
// parts: a picture outside them, a frame of two parts, a woven progressive or still
// frame, field orders that disagree, no woven pair in a telecine part.
std::vector<TruthRow> DeriveTruth(const std::vector<FrameFields>& frames,
                                  const std::vector<Part>& parts,
                                  const FieldsBarelyDiffer& barely_differ);

}  // namespace vorlith::footage
