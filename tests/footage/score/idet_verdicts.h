// ffmpeg idet's single-frame verdicts, as its metadata print writes them
// (`idet,metadata=mode=print:key=lavfi.idet.single.current_frame:file=-`):
// a "frame:N ..." line, then "lavfi.idet.single.current_frame=VERDICT".
#pragma once

#include <string_view>
#include <vector>

namespace vorlith::footage {

// For each frame whether idet calls it woven (tff or bff; progressive and
// undetermined are not). Throws std::runtime_error when a frame has no
// verdict or the frames are not 0, 1, 2, ...
std::vector<bool> ReadIdetWoven(std::string_view text);

}  // namespace vorlith::footage
