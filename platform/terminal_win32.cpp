/*
 * Asks a console to take control sequences and answers whether it agreed.
 */
#include <windows.h>

#include <io.h>

#include "terminal.h"

namespace vorlith::platform {

bool TerminalTakesControlSequences(int fd) {
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  // Short-circuits: a non-console never has its mode changed.
  return _isatty(fd) && GetConsoleMode(console, &mode) &&
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace vorlith::platform
