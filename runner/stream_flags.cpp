#include "stream_flags.h"

#include "frame_record.h"

namespace vorlith::runner {
namespace {

using insight::StreamFlags;

constexpr std::uint8_t kTopFirst =
    StreamFlags::kKnown | StreamFlags::kInterlaced | StreamFlags::kTopFieldFirst;
constexpr std::uint8_t kBottomFirst = StreamFlags::kKnown | StreamFlags::kInterlaced;
constexpr std::uint8_t kProgressive = StreamFlags::kKnown;
// A frame's own I parameter can mark a repeated field.
constexpr std::uint8_t kRepeat = StreamFlags::kRepeatKnown | StreamFlags::kRepeatField;

// A FRAME line's I parameter: its first letter is how the frame is shown
// (t, b: interlaced, top or bottom field first; T, B: the same with the
// first field repeated; 1: progressive, 2, 3: progressive shown twice or
// three times, a repeated field's worth and more).
std::uint8_t FrameInterlacing(std::string_view parameters) {
  for (std::size_t at = 0; at < parameters.size(); ++at) {
    const bool starts_word = at == 0 || parameters[at - 1] == ' ';
    if (!starts_word || parameters[at] != 'I' || at + 1 >= parameters.size()) continue;
    switch (parameters[at + 1]) {
      case 't':
        return kTopFirst | StreamFlags::kRepeatKnown;
      case 'T':
        return kTopFirst | kRepeat;
      case 'b':
        return kBottomFirst | StreamFlags::kRepeatKnown;
      case 'B':
        return kBottomFirst | kRepeat;
      case '1':
        return kProgressive | StreamFlags::kRepeatKnown;
      case '2':
      case '3':
        return kProgressive | kRepeat;
      default:
        return 0;
    }
  }
  return 0;
}

}  // namespace

std::uint8_t StreamFlagsOf(const media::Y4mHeader& header, std::string_view frame_parameters) {
  switch (header.interlacing) {
    case media::Y4mInterlacing::kTopFieldFirst:
      return kTopFirst;
    case media::Y4mInterlacing::kBottomFieldFirst:
      return kBottomFirst;
    case media::Y4mInterlacing::kProgressive:
      return kProgressive;
    case media::Y4mInterlacing::kMixed:
      return FrameInterlacing(frame_parameters);
    case media::Y4mInterlacing::kUnstated:
      break;
  }
  return 0;
}

}  // namespace vorlith::runner
