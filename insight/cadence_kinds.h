// What a stretch of a clip is: its cadence's kind, and for woven kinds the
// film's layout and field order that tell how to undo it.
#pragma once

#include <cstdint>
#include <string_view>

#include "film_patterns.h"

namespace vorlith::insight {

enum class CadenceKind { kTelecine, kInterlaced, kProgressive, kMixed, kStill };

// "telecine", "interlaced", "progressive", "mixed", "still".
std::string_view CadenceKindName(CadenceKind kind);

enum class FieldOrder { kUnknown, kTopFirst, kBottomFirst };

struct CadenceSegment {
  std::int64_t first = 0;
  std::int64_t last = 0;  // inclusive
  CadenceKind kind = CadenceKind::kProgressive;
  // Telecine only: the film's pattern and where it lies over the clip's
  // fields, counted in the segment's field order from the clip's first
  // frame (read it through FilmOf).
  FilmPlacement film{};
  // Telecine and interlaced: which field of a woven frame comes first.
  FieldOrder field_order = FieldOrder::kUnknown;
  // Progressive frames whose stream flags repeat fields: film that a
  // player telecines (soft telecine).
  bool pulldown_by_flags = false;
  // What most of the segment's frames' flags say against what its content
  // shows (FlagsAgainstContent bits); 0 where they agree or say nothing.
  std::uint8_t flags_disagree = 0;

  friend bool operator==(const CadenceSegment&, const CadenceSegment&) = default;
};

// The ways a stream's flags can disagree with the content of a segment.
// Only what a flag asserts counts: a frame not flagged interlaced is how
// most decoders and ffmpeg's y4m writer leave a frame they know nothing of,
// so woven frames without the flag are no disagreement.
struct FlagsAgainstContent {
  static constexpr std::uint8_t kInterlaced = 1;  // progressive frames flagged interlaced
  static constexpr std::uint8_t kOtherOrder = 2;  // the other field first
};

// A telecine segment's film: its pattern and where it lies over the clip's
// fields, from which picture each field shows.
FilmPlacement FilmOf(const CadenceSegment& segment);

// The fields each picture of a segment's film gives, as its pattern
// repeats them: "3:2" for NTSC telecine (three fields of one film frame,
// two of the next), "2:3:3:2", "2:2" for film shifted by a field, ...;
// empty for the kinds that follow no film pattern.
std::string_view CadencePattern(const CadenceSegment& segment);

}  // namespace vorlith::insight
