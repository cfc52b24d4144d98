#pragma once

#include <string>

namespace vorlith::runner {

// The VorlithSSE library beside the framehost executable: in the same
// directory (the build tree), or where the install puts it from framehost's
// directory (../lib/x86_64-linux-gnu/vorlith on Debian's amd64), which
// holds wherever the installed tree was put.
// When neither exists, the first of the two, so the error names it. On
// Windows, where programs keep their DLLs beside them, VorlithSSE.dll in
// the executable's directory.
std::string DefaultPluginPath();

// framehost's FFmpeg module, which reads video files other than y4m, in the
// directory of the default plugin: beside it, as it is built and installed.
std::string DefaultFfmpegModulePath();

}  // namespace vorlith::runner
