/*
 * Names cadence kinds, and reads a segment's film placement and that film's pattern text from the
 * FilmPatterns table.
 */
#include "cadence_kinds.h"

namespace vorlith::insight {

std::string_view CadenceKindName(CadenceKind kind) {
  switch (kind) {
    case CadenceKind::kTelecine:
      return "telecine";
    case CadenceKind::kInterlaced:
      return "interlaced";
    case CadenceKind::kProgressive:
      return "progressive";
    case CadenceKind::kStill:
      return "still";
    case CadenceKind::kMixed:
      // kMixed, and any value outside the enum, leaves the switch and gets "mixed".
      break;
  }
  return "mixed";
}

FilmPlacement FilmOf(const CadenceSegment& segment) { return segment.film; }

std::string_view CadencePattern(const CadenceSegment& segment) {
  // Only telecine segments index the pattern table, by their film's pattern; every other kind
  // gives an empty view.
  return segment.kind == CadenceKind::kTelecine
             ? FilmPatterns()[static_cast<std::size_t>(FilmOf(segment).pattern)].text
             : "";
}

}  // namespace vorlith::insight
