// On Windows the input's frames are read: no view is taken there, and
// readers fall back on their reads.
#include "file_view.h"

namespace vorlith::platform {

FileView::FileView(void* mapping, std::size_t mapping_size, std::uint8_t* data, std::size_t size)
    : mapping_(mapping), mapping_size_(mapping_size), data_(data), size_(size) {}

FileView::~FileView() = default;

std::unique_ptr<FileView> TakeView(int, std::size_t, std::size_t) { return nullptr; }

void EndIfViewWasCutShort(int) {}

void SetViewFaultLine(std::string_view) {}

}  // namespace vorlith::platform
