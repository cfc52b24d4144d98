// The one place that picks among the forms of the field evidence kernel,
// from the processor's levels as the caller learned them.
#include "field_evidence_forms.h"

namespace vorlith::insight {

EvidenceFormList EvidenceFormsFor([[maybe_unused]] ProcessorLevels levels) {
  EvidenceFormList list;
  list.forms[list.count++] = {"scalar", MeasureFieldsScalar};
#if defined(VORLITH_X86_EVIDENCE_FORMS)
  // Each level needs the one below it.
  if (!levels.sse2) return list;
  list.forms[list.count++] = {"sse2", MeasureFieldsSse2};
  if (!levels.avx2) return list;
  list.forms[list.count++] = {"avx2", MeasureFieldsAvx2};
#endif
  return list;
}

}  // namespace vorlith::insight
