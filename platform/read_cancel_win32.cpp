/*
 * Backs the cancel with a manual-reset event that Cancel sets and nothing resets, so every later
 * wait on it ends at once.
 */
#include <windows.h>

#include <system_error>

#include "read_cancel.h"

namespace vorlith::platform {

ReadCancel::ReadCancel() {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "a read's cancel");
  }
  wake_ = reinterpret_cast<std::intptr_t>(event);
}

ReadCancel::~ReadCancel() { CloseHandle(reinterpret_cast<HANDLE>(wake_)); }

void ReadCancel::Cancel() {
  // Stored before the event is set, so a woken wait sees cancelled() true.
  cancelled_.store(true, std::memory_order_release);
  SetEvent(reinterpret_cast<HANDLE>(wake_));
}

}  // namespace vorlith::platform
