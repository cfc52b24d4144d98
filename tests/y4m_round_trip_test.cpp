// Streams read into planes of every layout land in the right bytes, and
// written back they are byte for byte the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "y4m_frame_buffer.h"
#include "y4m_reader.h"
#include "y4m_streams.h"
#include "y4m_writer.h"

namespace vorlith::testing {
namespace {

using host::PlaneBuffer;
using media::Y4mFrameBuffer;
using media::Y4mReader;
using media::Y4mWriter;

// A header line, bytes of padding added to each row, and whether the planes are addressed
// bottom-up.
struct RoundTripCase {
  std::string header_line;
  std::int32_t row_padding;
  bool bottom_up;
};

// Prints the line, the padding and a bottom-up marker, so each case has a readable name.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.header_line << ", padding " << c.row_padding << (c.bottom_up ? ", bottom-up" : "");
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Reads four frames into the chosen plane layout, checks every byte, and writes each one back from
// views of those same planes; the output must equal the input.
TEST_P(RoundTripTest, ReadsEveryByteInPlaceAndWritesTheInputBack) {
  const RoundTripCase& c = GetParam();
  // The second and third frames carry parameters that must come back unchanged.
  const TestStream stream = MakeTestStream(c.header_line, {"", " Ib", " XFRAME=tagged", ""});
  TempFile input(stream.bytes);
  TempFile output;

  Y4mReader reader(input.fd(), "in.y4m");
  EXPECT_EQ(reader.header().line, c.header_line);
  // The writer takes the reader's header, so the header line is written as read.
  Y4mWriter writer(output.fd(), "out.y4m", reader.header());
  const Y4mFrameBuffer frame(reader.format(), c.row_padding);
  // Built over the frame buffer's planes; it is used only when the case asks for bottom-up planes.
  const BottomUpPlanes flipped(frame.planes());
  const PlaneBuffer* planes = c.bottom_up ? flipped.planes : frame.planes();
  // Views of the very planes the reader filled, so the writer sees the same layout, padding and
  // direction.
  const host::PlaneView written[] = {host::ViewOf(planes[0]), host::ViewOf(planes[1]),
                                     host::ViewOf(planes[2])};

  media::FrameInfo info;
  for (std::size_t f = 0; f < stream.frame_planes.size(); ++f) {
    ASSERT_TRUE(reader.ReadFrame(planes, &info)) << "frame " << f;
    // frames_read counts delivered frames, so after frame f it is f + 1.
    EXPECT_EQ(reader.frames_read(), static_cast<std::int64_t>(f + 1));
    EXPECT_EQ(info.parameters, stream.frame_parameters[f]);
    EXPECT_EQ(PlaneBytes(planes), stream.frame_planes[f]) << "frame " << f;
    writer.WriteFrame(written, info.parameters);
  }
  // At the end of the stream, repeated calls keep returning false rather than throwing.
  EXPECT_FALSE(reader.ReadFrame(planes, &info));
  EXPECT_FALSE(reader.ReadFrame(planes, &info));
  EXPECT_TRUE(output.Contents() == stream.bytes);
}

// Padding of 13, 3, 7 and 64 bytes, with and without bottom-up order, covers pitches that differ
// from the plane width.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RoundTripTest,
    ::testing::Values(
        // Tags of every kind, unknown values included, come back unchanged.
        RoundTripCase{"YUV4MPEG2 W33 H17 F25:1 Ip A1:1 C420paldv XCOLORRANGE=FULL", 0, false},
        RoundTripCase{"YUV4MPEG2 W33 H17 F25:1 Ip A1:1 C420paldv XCOLORRANGE=FULL", 13, false},
        RoundTripCase{"YUV4MPEG2 W33 H17 F25:1 Ip A1:1 C420paldv XCOLORRANGE=FULL", 13, true},
        // Odd sizes: chroma rounded up.
        RoundTripCase{"YUV4MPEG2 W1 H1", 0, false}, RoundTripCase{"YUV4MPEG2 W5 H3", 3, true},
        // More rows than one readv or writev takes (IOV_MAX), with and
        // without padding, and more bytes than the reader's buffer.
        RoundTripCase{"YUV4MPEG2 W1920 H1080 F30000:1001 It C420mpeg2", 0, false},
        RoundTripCase{"YUV4MPEG2 W1920 H1080 F30000:1001 It C420mpeg2", 64, false},
        RoundTripCase{"YUV4MPEG2 W1921 H1081  C420jpeg ", 7, true}));

// Parameters must begin with a space and hold no line feed; both bad forms throw, and the output
// still holds only the header line written when the writer was built.
TEST(Y4mWriter, RefusesParametersThatWouldBreakTheStream) {
  const TestStream stream = MakeTestStream("YUV4MPEG2 W4 H2", {""});
  TempFile output;
  Y4mWriter writer(output.fd(), "out.y4m", stream.header);
  const Y4mFrameBuffer frame(stream.header.format);
  EXPECT_THROW(writer.WriteFrame(frame.views(), "Ib"), std::invalid_argument);
  EXPECT_THROW(writer.WriteFrame(frame.views(), " Ib\nFRAME"), std::invalid_argument);
  EXPECT_EQ(output.Contents(), "YUV4MPEG2 W4 H2\n");
}

}  // namespace
}  // namespace vorlith::testing
