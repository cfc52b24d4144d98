// The field flags of y4m frames: the stream's I tag, or a frame's own I
// parameter; and the flags of each frame as the source clip hands them on.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "environment.h"
#include "stream_source_clip.h"
#include "y4m_frame_flags.h"
#include "y4m_reader.h"
#include "y4m_streams.h"

namespace vorlith::testing {
namespace {

using media::FieldOrder;
using media::FrameFlags;

}  // namespace
}  // namespace vorlith::testing

namespace vorlith::media {

void PrintTo(const FrameFlags& f, std::ostream* os) {
  *os << "{stated " << f.stated << ", interlaced " << f.interlaced << ", top first "
      << f.top_field_first << ", repeat stated " << f.repeat_stated << ", repeat " << f.repeat_field
      << "}";
}

}  // namespace vorlith::media

namespace vorlith::testing {
namespace {

// stated, interlaced, top first, repeat stated, repeat.
FrameFlags Flags(bool stated, bool interlaced, bool top_first, bool repeat_stated, bool repeat) {
  return {stated, interlaced, top_first, repeat_stated, repeat};
}

TEST(Y4mFrameFlags, FromTheStreamOrTheFrame) {
  const FrameFlags nothing = Flags(false, false, false, false, false);
  const FrameFlags top_first = Flags(true, true, true, false, false);
  const FrameFlags progressive = Flags(true, false, false, false, false);
  const struct {
    FieldOrder stream;
    std::string parameters;
    FrameFlags flags;
  } cases[] = {
      {FieldOrder::kUnstated, "", nothing},
      {FieldOrder::kMixed, "", nothing},
      {FieldOrder::kProgressive, "", progressive},
      {FieldOrder::kTopFieldFirst, " XFRAME=tagged", top_first},
      {FieldOrder::kBottomFieldFirst, "", Flags(true, true, false, false, false)},
      // A frame's own word, which can also mark a repeated field.
      {FieldOrder::kMixed, " Itip", Flags(true, true, true, true, false)},
      {FieldOrder::kMixed, " Ibi?", Flags(true, true, false, true, false)},
      {FieldOrder::kMixed, " XA=1 ITpp", Flags(true, false, true, true, true)},
      {FieldOrder::kTopFieldFirst, " IBpp", Flags(true, false, false, true, true)},
      {FieldOrder::kTopFieldFirst, " I1pp", Flags(true, false, false, true, false)},
      {FieldOrder::kUnstated, " I3pp", Flags(true, false, false, true, false)},
      // Malformed or of another kind: the stream's word holds.
      {FieldOrder::kTopFieldFirst, " Ixpp", top_first},
      {FieldOrder::kTopFieldFirst, " Itqp", top_first},
      {FieldOrder::kTopFieldFirst, " Itpx", top_first},
      {FieldOrder::kTopFieldFirst, " Itp", top_first},
      {FieldOrder::kTopFieldFirst, " Itppp", top_first},
      {FieldOrder::kUnstated, " XItpp", nothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(media::Y4mFrameFlags(c.stream, c.parameters), c.flags) << "'" << c.parameters << "'";
  }
}

// Each frame's parameters and flags reach the source clip, which hands them
// on frame by frame, as the runner takes them.
TEST(Y4mFrameFlags, ReachTheSourceClip) {
  const std::vector<std::string> parameters = {" ITpi", " Ibi?", "", " I1pp XA=b"};
  const TestStream stream = MakeTestStream("YUV4MPEG2 W8 H4 Im", parameters);
  TempFile input(stream.bytes);
  host::Environment env;
  media::StreamSourceClip clip(env, std::make_unique<media::Y4mReader>(input.fd(), "in.y4m"),
                               "in.y4m");
  const FrameFlags expected[] = {
      Flags(true, false, true, true, true), Flags(true, true, false, true, false),
      Flags(false, false, false, false, false), Flags(true, false, false, true, false)};
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(clip.HasFrame(n));
    EXPECT_TRUE(clip.GetFrame(n, &env));
    const media::FrameInfo info = clip.TakeFrameInfo(n);
    EXPECT_EQ(info.parameters, parameters[n]) << n;
    EXPECT_EQ(info.flags, expected[n]) << n;
  }
  EXPECT_FALSE(clip.HasFrame(4));
  // Taken once: later calls for the same frame give nothing.
  EXPECT_EQ(clip.TakeFrameInfo(3).parameters, "");
}

}  // namespace
}  // namespace vorlith::testing
