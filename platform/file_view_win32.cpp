// On Windows the input's frames are read: no view is taken there, and
// readers fall back on their reads.
#include "file_view.h"

namespace vorlith::platform {

FileView FileViews::Take(std::size_t, std::size_t) { return {}; }

void EndIfViewWasCutShort(int) {}

void SetViewFaultLine(std::string_view, int) {}

}  // namespace vorlith::platform
