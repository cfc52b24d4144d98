// What the records keep of a stream's word on its fields: the y4m header's
// interlacing for every frame, or each frame's own where the header says
// mixed.
#include "stream_flags.h"

#include <gtest/gtest.h>

#include <string>

#include "frame_record.h"

namespace vorlith::runner {
namespace {

using insight::StreamFlags;
using media::Y4mInterlacing;

// Unless the header says mixed, its interlacing applies and the frame's words are ignored: "It"
// under an unstated header gives 0, and "Ib" under top-field-first gives top. Under mixed, the
// frame word beginning with 'I' decides the flags, and that word may follow other words ("XYZ=1
// ITpp"). 't', 'b' and '1' mark the repeat as stated, while 'T', 'B' and '3' also set the repeat
// field. Words like "Ix", "I" or "XIt" leave everything unknown.
TEST(StreamFlags, FromTheHeaderOrTheFrame) {
  constexpr std::uint8_t kKnown = StreamFlags::kKnown;
  constexpr std::uint8_t kWoven = StreamFlags::kKnown | StreamFlags::kInterlaced;
  constexpr std::uint8_t kTop = StreamFlags::kTopFieldFirst;
  constexpr std::uint8_t kStated = StreamFlags::kRepeatKnown;
  constexpr std::uint8_t kRepeat = StreamFlags::kRepeatKnown | StreamFlags::kRepeatField;
  const struct {
    Y4mInterlacing header;
    std::string frame;
    std::uint8_t flags;
  } cases[] = {
      {Y4mInterlacing::kUnstated, "It", 0},
      {Y4mInterlacing::kProgressive, "", kKnown},
      {Y4mInterlacing::kTopFieldFirst, "Ib", kWoven | kTop},
      {Y4mInterlacing::kBottomFieldFirst, "", kWoven},
      {Y4mInterlacing::kMixed, "", 0},
      {Y4mInterlacing::kMixed, "Itpp", kWoven | kTop | kStated},
      {Y4mInterlacing::kMixed, "Ib", kWoven | kStated},
      {Y4mInterlacing::kMixed, "XYZ=1 ITpp", kWoven | kTop | kRepeat},
      {Y4mInterlacing::kMixed, "IB", kWoven | kRepeat},
      {Y4mInterlacing::kMixed, "I1pp", kKnown | kStated},
      {Y4mInterlacing::kMixed, "I3", kKnown | kRepeat},
      {Y4mInterlacing::kMixed, "Ix", 0},
      {Y4mInterlacing::kMixed, "I", 0},
      {Y4mInterlacing::kMixed, "XIt", 0},
  };
  for (const auto& c : cases) {
    media::Y4mHeader header;
    header.interlacing = c.header;
    // Only the interlacing is set on a default header, so each case isolates that one field's
    // effect.
    EXPECT_EQ(StreamFlagsOf(header, c.frame), c.flags)
        << static_cast<int>(c.header) << " " << c.frame;
  }
}

}  // namespace
}  // namespace vorlith::runner
