// Judged frames for the cadence finder's tests, written a character each.
#pragma once

#include <string>
#include <vector>

#include "frame_judgement.h"

namespace vorlith::testing {

// One character a measured frame (spaces only show the cycles):
//  C combed leaning top first, R combed repeating a field, r clean
//  repeating a field, c clean, s still, b combed leaning bottom first,
//  t clean and faint leaning top first, P combed leaning top first with
//  its first field paired across with the frame before it.
inline insight::FrameJudgement JudgedFrame(char c) {
  using enum insight::FrameLook;
  using insight::FieldLean;
  insight::FrameJudgement judged{kClean, false, true};
  switch (c) {
    case 'C':
      return {kCombed, false, true, FieldLean::kTopFirst};
    case 'R':
      return {kCombed, true, true, FieldLean::kTopFirst};
    case 'r':
      return {kClean, true, true};
    case 's':
      return {kStill, false, true};
    case 'b':
      return {kCombed, false, true, FieldLean::kBottomFirst};
    case 't':
      judged.lean = FieldLean::kTopFirst;
      judged.faint = true;
      return judged;
    case 'P':
      judged = {kCombed, false, true, FieldLean::kTopFirst};
      judged.pairs_across = true;
      return judged;
    default:
      return judged;
  }
}

inline std::vector<insight::FrameJudgement> JudgedFrames(const std::string& pattern) {
  std::vector<insight::FrameJudgement> judged;
  for (const char c : pattern) {
    if (c != ' ') judged.push_back(JudgedFrame(c));
  }
  return judged;
}

}  // namespace vorlith::testing
