// Header lines that must be taken, and what is read from their tags.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "media_error.h"
#include "y4m_header.h"

namespace vorlith::testing {
namespace {

using media::ChromaSiting;
using media::ColourRange;
using media::FieldOrder;
using media::ParseY4mHeader;
using media::StreamFormat;
using media::Y4mHeader;

// One header line the parser must accept, with the luma size, chroma siting and chroma plane size
// it must yield.
struct AcceptedCase {
  std::string line;
  std::int32_t width;
  std::int32_t height;
  ChromaSiting siting;
  std::int32_t chroma_width;
  std::int32_t chroma_height;
};

// Prints only the header line, so a failing parameter is named by its own text.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.line; }

class AcceptedHeaderTest : public ::testing::TestWithParam<AcceptedCase> {};

// Checks the read sizes and siting, that the line is kept byte for byte, and that the per-plane
// sizes and FrameBytes agree: for W5 H3, 15 luma bytes plus 2 × 3×2 chroma bytes gives 27.
TEST_P(AcceptedHeaderTest, GivesSizesAndKeepsTheLine) {
  const AcceptedCase& c = GetParam();
  const Y4mHeader header = ParseY4mHeader(c.line, "in");
  const StreamFormat& format = header.format;
  EXPECT_EQ(format.width, c.width);
  EXPECT_EQ(format.height, c.height);
  EXPECT_EQ(format.chroma_siting, c.siting);
  EXPECT_EQ(header.line, c.line);
  EXPECT_EQ(format.PlaneWidth(0), c.width);
  EXPECT_EQ(format.PlaneHeight(0), c.height);
  // Planes 1 and 2 are both chroma and must have the same size.
  for (int p = 1; p < 3; ++p) {
    EXPECT_EQ(format.PlaneWidth(p), c.chroma_width);
    EXPECT_EQ(format.PlaneHeight(p), c.chroma_height);
  }
  // Widened to 64 bits before multiplying; for W16384 H4096 the expected sum is 67108864 + 2 ×
  // 8192×2048 = 100663296.
  EXPECT_EQ(format.FrameBytes(),
            std::int64_t{c.width} * c.height + 2 * std::int64_t{c.chroma_width} * c.chroma_height);
}

// Chroma sizes here are half the luma size rounded up: W5 gives 3, H3 gives 2, W33 gives 17, H17
// gives 9.
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedHeaderTest,
    ::testing::Values(
        // Every spelling of 4:2:0, and no C tag, which means 4:2:0.
        AcceptedCase{"YUV4MPEG2 W720 H480 C420jpeg", 720, 480, ChromaSiting::kCentre, 360, 240},
        AcceptedCase{"YUV4MPEG2 W720 H480 C420mpeg2", 720, 480, ChromaSiting::kLeft, 360, 240},
        AcceptedCase{"YUV4MPEG2 W720 H480 C420paldv", 720, 480, ChromaSiting::kTopLeft, 360, 240},
        AcceptedCase{"YUV4MPEG2 W720 H480 C420", 720, 480, ChromaSiting::kUnstated, 360, 240},
        AcceptedCase{"YUV4MPEG2 W720 H480", 720, 480, ChromaSiting::kUnstated, 360, 240},
        // Odd sizes round the chroma planes up.
        AcceptedCase{"YUV4MPEG2 W1 H1", 1, 1, ChromaSiting::kUnstated, 1, 1},
        AcceptedCase{"YUV4MPEG2 W5 H3", 5, 3, ChromaSiting::kUnstated, 3, 2},
        AcceptedCase{"YUV4MPEG2 H17 W33", 33, 17, ChromaSiting::kUnstated, 17, 9},
        // Tags in any order, separated by runs of spaces.
        AcceptedCase{"YUV4MPEG2  C420jpeg   H8 W16 ", 16, 8, ChromaSiting::kCentre, 8, 4},
        // The limits themselves are allowed.
        AcceptedCase{"YUV4MPEG2 W16384 H4096", 16384, 4096, ChromaSiting::kUnstated, 8192, 2048},
        AcceptedCase{"YUV4MPEG2 W8192 H8192", 8192, 8192, ChromaSiting::kUnstated, 4096, 4096}));

// One line carrying every tag kind, a trailing bare X included: It reads as top field first,
// C420mpeg2 as left siting, and XCOLORRANGE=FULL as full range.
TEST(Y4mHeader, ReadsEveryTag) {
  const StreamFormat format =
      ParseY4mHeader(
          "YUV4MPEG2 W720 H480 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=FULL X",
          "in")
          .format;
  EXPECT_EQ(format.frame_rate, (media::Ratio{30000, 1001}));
  EXPECT_EQ(format.sample_aspect, (media::Ratio{10, 11}));
  EXPECT_EQ(format.field_order, FieldOrder::kTopFieldFirst);
  EXPECT_EQ(format.chroma_siting, ChromaSiting::kLeft);
  EXPECT_EQ(format.colour_range, ColourRange::kFull);
  // LIMITED is the other range value that is read.
  EXPECT_EQ(ParseY4mHeader("YUV4MPEG2 W8 H8 XCOLORRANGE=LIMITED", "in").format.colour_range,
            ColourRange::kLimited);
  // A range this reader does not know says nothing.
  EXPECT_EQ(ParseY4mHeader("YUV4MPEG2 W8 H8 XCOLORRANGE=WIDE", "in").format.colour_range,
            ColourRange::kUnstated);
}

// With no optional tags, both ratios stay empty and the field order and range stay unstated.
TEST(Y4mHeader, OptionalTagsMayBeAbsentOrUnknown) {
  const StreamFormat bare = ParseY4mHeader("YUV4MPEG2 W8 H8", "in").format;
  EXPECT_FALSE(bare.frame_rate.has_value());
  EXPECT_FALSE(bare.sample_aspect.has_value());
  EXPECT_EQ(bare.field_order, FieldOrder::kUnstated);
  EXPECT_EQ(bare.colour_range, ColourRange::kUnstated);

  // A0:0 is read as an unknown aspect rather than refused, and the largest 32-bit rate parts are
  // taken whole.
  const StreamFormat unknown_aspect =
      ParseY4mHeader("YUV4MPEG2 W8 H8 A0:0 F2147483647:2147483647", "in").format;
  EXPECT_FALSE(unknown_aspect.sample_aspect.has_value());
  EXPECT_EQ(unknown_aspect.frame_rate->numerator, 2147483647);

  // As ffmpeg reads them: F0:0 says the rate is unknown, and a tag this
  // reader does not know is kept in the line, which is what gets written.
  const std::string lenient = "YUV4MPEG2 W8 H8 F0:0 Q7 w2";
  const Y4mHeader header = ParseY4mHeader(lenient, "in");
  EXPECT_FALSE(header.format.frame_rate.has_value());
  EXPECT_EQ(header.format.width, 8);
  EXPECT_EQ(header.line, lenient);
}

TEST(Y4mHeader, ReadsEachInterlacing) {
  EXPECT_EQ(ParseY4mHeader("YUV4MPEG2 W8 H8 Ip", "in").format.field_order,
            FieldOrder::kProgressive);
  EXPECT_EQ(ParseY4mHeader("YUV4MPEG2 W8 H8 Ib", "in").format.field_order,
            FieldOrder::kBottomFieldFirst);
  EXPECT_EQ(ParseY4mHeader("YUV4MPEG2 W8 H8 Im", "in").format.field_order, FieldOrder::kMixed);
  EXPECT_EQ(ParseY4mHeader("YUV4MPEG2 W8 H8 I?", "in").format.field_order, FieldOrder::kUnstated);
}

// A newline would end the header line early, so a line holding one is refused with a MediaError.
TEST(Y4mHeader, RefusesANewlineInsideTheLine) {
  EXPECT_THROW(ParseY4mHeader("YUV4MPEG2 W8 H8 Xa\nFRAME", "in"), media::MediaError);
}

// The header written for a stream of a known format, as the ffmpeg program
// writes it.
TEST(Y4mHeader, IsWrittenForAFormatAsFfmpegWritesIt) {
  using media::Ratio;
  // A format, and the exact line that Y4mHeaderFor must produce for it.
  struct Case {
    StreamFormat format;
    std::string line;
  };
  // Builds a 720x480 format; only the rate, aspect, field order, siting and range vary from case
  // to case.
  const auto format = [](std::optional<Ratio> rate, std::optional<Ratio> aspect, FieldOrder order,
                         ChromaSiting siting, ColourRange range) {
    StreamFormat f;
    f.width = 720;
    f.height = 480;
    f.frame_rate = rate;
    f.sample_aspect = aspect;
    f.field_order = order;
    f.chroma_siting = siting;
    f.colour_range = range;
    return f;
  };
  // Ratios are reduced (50:2 to 25:1, 20:20 to 1:1); a missing rate is written F25:1 and a missing
  // aspect A0:0; an unstated field order is written Ip and an unstated siting C420jpeg; an
  // unstated range writes no XCOLORRANGE tag.
  const Case cases[] = {
      {format(Ratio{30000, 1001}, Ratio{8, 9}, FieldOrder::kTopFieldFirst, ChromaSiting::kLeft,
              ColourRange::kLimited),
       "YUV4MPEG2 W720 H480 F30000:1001 It A8:9 C420mpeg2 XYSCSS=420MPEG2 XCOLORRANGE=LIMITED"},
      // Reduced; an unknown rate is ffmpeg's default, an unknown aspect 0:0.
      {format(Ratio{50, 2}, Ratio{20, 20}, FieldOrder::kBottomFieldFirst, ChromaSiting::kTopLeft,
              ColourRange::kFull),
       "YUV4MPEG2 W720 H480 F25:1 Ib A1:1 C420paldv XYSCSS=420PALDV XCOLORRANGE=FULL"},
      {format(std::nullopt, std::nullopt, FieldOrder::kMixed, ChromaSiting::kCentre,
              ColourRange::kUnstated),
       "YUV4MPEG2 W720 H480 F25:1 Im A0:0 C420jpeg XYSCSS=420JPEG"},
      {format(Ratio{24000, 1001}, std::nullopt, FieldOrder::kUnstated, ChromaSiting::kUnstated,
              ColourRange::kUnstated),
       "YUV4MPEG2 W720 H480 F24000:1001 Ip A0:0 C420jpeg XYSCSS=420JPEG"},
  };
  // Each written line must match, and reading it back must give the same range; the header must
  // also keep the range it was built from.
  for (const Case& c : cases) {
    const Y4mHeader header = media::Y4mHeaderFor(c.format);
    EXPECT_EQ(header.line, c.line);
    EXPECT_EQ(header.format.colour_range, c.format.colour_range);
    // What the line says of the range and the siting, it says right.
    const StreamFormat read = ParseY4mHeader(header.line, "in").format;
    EXPECT_EQ(read.colour_range, c.format.colour_range) << c.line;
    // Siting is compared only when stated, since an unstated siting is written as C420jpeg and
    // reads back as centre.
    if (c.format.chroma_siting != ChromaSiting::kUnstated) {
      EXPECT_EQ(read.chroma_siting, c.format.chroma_siting) << c.line;
    }
  }
}

}  // namespace
}  // namespace vorlith::testing
