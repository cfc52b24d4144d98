/*
 * Writes the ffmpeg shell commands for the joined and the edited clips. Each piece becomes one
 * lavfi input, at the rate that RateOf picks. It also gets one branch of the filter graph: woven
 * by WeaveFilter, trimmed by frame number and retimed by kRetime. concat then joins the branches
 * in the order of the pieces.
 */
#include "lavfi_clips.h"

#include <sstream>
#include <string>

#include "run_process.h"

namespace vorlith::testing {
namespace {

// Frames, not time, decide what a piece holds; then every piece is retimed
// to the joined clip's rate so that ffmpeg neither drops nor repeats one.
constexpr const char* kRetime = "settb=1/30000,setpts=N*1001,format=yuv420p";

// The rate of a piece's source: for telecine, the film rate whose pictures
// the pattern spreads over 30000/1001 frames a second (24000/1001 for 3:2).
std::string RateOf(const ClipPiece& piece) {
  switch (piece.weave) {
    case Weave::kTelecine: {
      // The rate is pictures over fields, times 60000/1001. Pattern "23" has 5 fields for 2
      // pictures: 30000*2*2/5 = 24000, so 24000/1001. "2332" gives 10 fields for 4 pictures, also
      // 24000. Integer division truncates any rate that does not divide evenly.
      int fields = 0;
      for (const char digit : piece.pattern) fields += digit - '0';
      const int pictures = static_cast<int>(piece.pattern.size());
      return std::to_string(30000 * 2 * pictures / fields) + "/1001";
    }
    case Weave::kInterlaced:
      // Interleaving two pictures' fields into each frame halves 60000/1001 to 30000/1001.
      return "60000/1001";
    case Weave::kProgressive:
      break;
  }
  return "30000/1001";
}

std::string WeaveFilter(const ClipPiece& piece) {
  switch (piece.weave) {
    case Weave::kTelecine:
      return std::string("telecine=first_field=") + (piece.bottom_first ? "bottom" : "top") +
             ":pattern=" + piece.pattern + ",";
    case Weave::kInterlaced:
      return "tinterlace=interleave_top,";
    case Weave::kProgressive:
      break;
  }
  return "";
}

}  // namespace

std::string JoinedClipCommand(const std::vector<ClipPiece>& pieces, const std::string& size) {
  std::ostringstream inputs, graph, labels;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const ClipPiece& piece = pieces[i];
    inputs << " -f lavfi -i " << piece.source << "=size=" << size << ":rate=" << RateOf(piece);
    // The trim counts woven frames, from skip up to skip + frames with the end left out. For
    // example, skip 3 and frames 10 keep frames 3 to 12.
    graph << '[' << i << ']' << WeaveFilter(piece) << "trim=start_frame=" << piece.skip
          << ":end_frame=" << piece.skip + piece.frames << ',' << kRetime << "[p" << i << "];";
    labels << "[p" << i << ']';
  }
  std::ostringstream command;
  command << "ffmpeg -v error -nostdin" << inputs.str() << " -filter_complex '" << graph.str()
          << labels.str() << "concat=n=" << pieces.size() << "' -f yuv4mpegpipe -";
  return command.str();
}

std::string EditedTelecineCommand(const std::string& source, const std::string& size, int every,
                                  int frames) {
  // The piece's defaults give the "23" pattern, top field first.
  const ClipPiece telecine{Weave::kTelecine, source, frames};
  std::ostringstream command;
  command << "ffmpeg -v error -nostdin -f lavfi -i " << source << "=size=" << size
          << ":rate=" << RateOf(telecine) << " -vf '" << WeaveFilter(telecine)
          << "select=lt(mod(n\\," << every + 1 << ")\\," << every << ")," << kRetime
          << "' -frames:v " << frames << " -f yuv4mpegpipe -";
  return command.str();
}

std::string MissingFfmpegFeature() {
  const ProcessResult filters =
      RunProcess({"/bin/sh", "-c", "ffmpeg -hide_banner -nostdin -filters"});
  if (filters.exit_status != 0) return "ffmpeg";
  // Each name must stand between spaces in the -filters listing, and the first one missing is the
  // one named.
  for (const std::string filter :
       {"testsrc2", "mandelbrot", "telecine", "tinterlace", "trim", "select", "concat"}) {
    if (filters.out.find(" " + filter + " ") == std::string::npos) return filter;
  }
  return "";
}

}  // namespace vorlith::testing
