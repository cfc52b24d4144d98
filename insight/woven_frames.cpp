#include "woven_frames.h"

#include <algorithm>

#include "cheapest_split.h"
#include "film_layouts.h"

namespace vorlith::insight {

namespace {

// The frame that tells whether woven frame `frame` of film `film` weaves
// one held picture: of it and the frame after it, the first whose one field
// repeats while the other turns from the woven frame's first picture to its
// second, so that it did not move only where the two are one. Its place in
// the cycle, or -1 where neither is such a frame (no frame of film that
// repeats no field can tell).
std::int64_t HoldWitness(const FilmPlacement& film, std::int64_t frame) {
  const std::int64_t from = PictureOfField(film, 2 * frame);
  const std::int64_t to = PictureOfField(film, 2 * frame + 1);
  for (std::int64_t g = frame; g <= frame + 1; ++g) {
    const FramePrediction predicted = PredictFrame(film, g);
    const bool first_turns =
        PictureOfField(film, 2 * g - 2) == from && PictureOfField(film, 2 * g) == to;
    const bool second_turns =
        PictureOfField(film, 2 * g - 1) == from && PictureOfField(film, 2 * g + 1) == to;
    if (predicted.repeated == 1 && (first_turns || second_turns)) return g;
  }
  return -1;
}

}  // namespace

bool PredictsWoven(const CadenceSegment& segment, std::int64_t frame) {
  if (segment.kind == CadenceKind::kInterlaced) return true;
  return segment.kind == CadenceKind::kTelecine && WeavesTwoPictures(FilmOf(segment), frame);
}

std::vector<bool> WovenFrames(const std::vector<CadenceSegment>& segments,
                              const std::vector<FrameJudgement>& judgements) {
  const auto frames = static_cast<std::int64_t>(judgements.size());
  // Where the evidence saw nothing move (not the first frame).
  const auto still = [&](std::int64_t f) {
    return f >= 0 && f < frames && judgements[static_cast<std::size_t>(f)].measured &&
           judgements[static_cast<std::size_t>(f)].look == FrameLook::kStill;
  };
  // A picture is held where a frame did not move, nor the frame at its
  // place in the cycle before or after it: pictures held for two film
  // frames, or a freeze, do that cycle after cycle, while slow motion that
  // moves too little to see leaves still frames anywhere.
  const auto held_at = [&](std::int64_t f, std::int64_t cycle) {
    return still(f) && (still(f - cycle) || still(f + cycle));
  };
  std::vector<bool> woven(judgements.size(), false);
  // A long still stretch in interlaced video holds the picture of the frame
  // before it (a title card, a freeze). Where that frame cut to a new
  // picture without combing, both its fields show one picture, and so does
  // the stretch; any other frame before it (a woven freeze, the last steps
  // of a fade) weaves, and the stretch repeats its two fields.
  const auto hold_pictures = [&](const CadenceSegment& segment) {
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0); f <= segment.last;) {
      std::int64_t end = f;
      while (end <= segment.last && still(end)) ++end;
      const std::int64_t before = f - 1;
      const bool clean_cut_before =
          before < 0 || (judgements[static_cast<std::size_t>(before)].cut &&
                         judgements[static_cast<std::size_t>(before)].look != FrameLook::kCombed);
      if (end - f >= kLeastStillSegment && clean_cut_before) {
        for (std::int64_t g = std::max(before, segment.first); g < end; ++g) {
          woven[static_cast<std::size_t>(g)] = false;
        }
      }
      f = std::max(end, f + 1);
    }
  };
  for (const CadenceSegment& segment : segments) {
    const FilmPlacement film = FilmOf(segment);
    const std::int64_t cycle = CycleFrames(FilmPatterns()[static_cast<std::size_t>(film.pattern)]);
    for (std::int64_t f = std::max<std::int64_t>(segment.first, 0); f <= segment.last && f < frames;
         ++f) {
      if (!PredictsWoven(segment, f)) continue;
      const bool held =
          segment.kind == CadenceKind::kTelecine && held_at(HoldWitness(film, f), cycle);
      woven[static_cast<std::size_t>(f)] = !held;
    }
    if (segment.kind == CadenceKind::kInterlaced) hold_pictures(segment);
  }
  return woven;
}

}  // namespace vorlith::insight
