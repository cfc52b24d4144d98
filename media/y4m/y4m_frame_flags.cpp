#include "y4m_frame_flags.h"

namespace vorlith::media {
namespace {

// Any other order, such as kMixed or kUnstated, leaves every flag false, so `stated` tells the
// caller that nothing was said.
FrameFlags FromStream(FieldOrder order) {
  FrameFlags flags;
  flags.stated = order == FieldOrder::kProgressive || order == FieldOrder::kTopFieldFirst ||
                 order == FieldOrder::kBottomFieldFirst;
  flags.interlaced = order == FieldOrder::kTopFieldFirst || order == FieldOrder::kBottomFieldFirst;
  flags.top_field_first = order == FieldOrder::kTopFieldFirst;
  return flags;
}

// The frame's I parameter's three letters, or empty.
std::string_view InterlacingParameter(std::string_view parameters) {
  while (!parameters.empty()) {
    const std::size_t space = parameters.find(' ');
    const std::string_view token = parameters.substr(0, space);
    parameters.remove_prefix(space == std::string_view::npos ? parameters.size() : space + 1);
    if (token.size() == 4 && token[0] == 'I') return token.substr(1);
  }
  return {};
}

}  // namespace

FrameFlags Y4mFrameFlags(FieldOrder stream_order, std::string_view parameters) {
  const std::string_view letters = InterlacingParameter(parameters);
  constexpr std::string_view kShown = "tTbB123";
  // The letters are either empty or exactly three bytes, so once they are non-empty, indexes 1 and
  // 2 are in range.
  if (letters.empty() || kShown.find(letters[0]) == std::string_view::npos ||
      (letters[1] != 'p' && letters[1] != 'i') ||
      std::string_view("pi?").find(letters[2]) == std::string_view::npos) {
    return FromStream(stream_order);
  }
  FrameFlags flags;
  flags.stated = true;
  flags.interlaced = letters[1] == 'i';
  // The digits 1, 2 and 3 give neither top field first nor a repeat: "2pp" yields stated, not
  // interlaced, repeat_stated true and repeat_field false.
  flags.top_field_first = letters[0] == 't' || letters[0] == 'T';
  flags.repeat_stated = true;
  flags.repeat_field = letters[0] == 'T' || letters[0] == 'B';
  return flags;
}

}  // namespace vorlith::media
