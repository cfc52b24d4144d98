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
      break;
  }
  return "mixed";
}

}  // namespace vorlith::insight
