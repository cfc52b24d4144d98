#include <windows.h>

#include "processor_features.h"

namespace vorlith::platform {

ProcessorFeatures ReadProcessorFeatures() {
  ProcessorFeatures features;
  features.fpu = !IsProcessorFeaturePresent(PF_FLOATING_POINT_EMULATED);
  features.mmx = IsProcessorFeaturePresent(PF_MMX_INSTRUCTIONS_AVAILABLE);
  // "XMMI" is Windows' name for SSE.
  features.sse = IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE);
  features.sse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE);
  // The AVX2 flag names the instructions only; Windows sets its AVX flag
  // only where it has enabled the 256-bit register state.
  features.avx2 = IsProcessorFeaturePresent(PF_AVX_INSTRUCTIONS_AVAILABLE) &&
                  IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE);
  return features;
}

}  // namespace vorlith::platform
