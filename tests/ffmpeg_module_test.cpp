// Decoding straight into the host's frames: the host's side of the frames
// (the supply), the reader's decoder writing into them where it can and
// copying where it cannot, and framehost's FFmpeg module handing them on,
// shared with its decoder while the decoder still holds them, so that a
// painting filter's copy leaves the decoder's references as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "ffmpeg_clips.h"
#include "ffmpeg_module.h"
#include "ffmpeg_reader.h"
#include "frame_planes.h"
#include "host_frame_supply.h"
#include "stream_source_clip.h"
#include "video_file.h"
#include "y4m_streams.h"

namespace vorlith::testing {
namespace {

FhmFrameRequest Request(int width, int height) {
  FhmFrameRequest request{};
  request.width = width;
  request.height = height;
  return request;
}

// The decoder's hold on a frame keeps it shared until the supply collects
// what came back, on the thread that reads, however the decoder's thread
// gave it back.
TEST(HostFrameSupply, KeepsAFrameSharedUntilItsReleaseIsCollected) {
  media::HostFrameSupply supply;
  const FhmFrameCalls& calls = supply.calls();
  FhmFrameRequest request = Request(720, 480);
  request.pitch[0] = 768;
  request.pitch[1] = request.pitch[2] = 384;
  request.rows[0] = 496;
  request.rows[1] = request.rows[2] = 248;
  request.tail_bytes = 79;
  FhmFrame decoded{};
  ASSERT_EQ(calls.new_frame(calls.context, &request, &decoded), 1);
  EXPECT_EQ(decoded.pitch[0], 768);
  EXPECT_EQ(decoded.pitch[2], 384);

  const PVideoFrame frame = supply.Adopt(calls.share_frame(calls.context, decoded.handle));
  EXPECT_EQ(frame->GetReadPtr(), decoded.data[0]);
  EXPECT_FALSE(frame->IsWritable());
  std::thread([&] { calls.release_frame(calls.context, decoded.handle); }).join();
  EXPECT_FALSE(frame->IsWritable());
  supply.Collect();
  EXPECT_TRUE(frame->IsWritable());
  EXPECT_EQ(supply.LiveFrames(), 1);
}

// A request without room gets the host's own layout.
TEST(HostFrameSupply, GivesFramesOfTheHostsLayoutForCopies) {
  media::HostFrameSupply supply;
  const FhmFrameCalls& calls = supply.calls();
  const FhmFrameRequest request = Request(715, 299);
  FhmFrame copy{};
  ASSERT_EQ(calls.new_frame(calls.context, &request, &copy), 1);
  EXPECT_EQ(copy.pitch[0], 768);
  EXPECT_EQ(copy.pitch[1], 384);
  const PVideoFrame frame = supply.Adopt(copy.handle);
  EXPECT_TRUE(frame->IsWritable());
  EXPECT_EQ(frame->GetRowSize(PLANAR_U), 358);
}

// The supply's frame calls, with a count of the frames asked for with a
// decoder's room and of those asked for to copy into.
class CountedFrames {
 public:
  CountedFrames() : calls_{this, NewFrame, ShareFrame, ReleaseFrame} {}
  const FhmFrameCalls& calls() const { return calls_; }
  media::HostFrameSupply& supply() { return supply_; }
  int decoder_frames() const { return decoder_frames_; }
  int copies() const { return copies_; }

 private:
  static std::int32_t NewFrame(void* context, const FhmFrameRequest* request, FhmFrame* frame) {
    auto& self = *static_cast<CountedFrames*>(context);
    {
      const std::lock_guard<std::mutex> lock(self.mutex_);
      ++(request->pitch[0] != 0 ? self.decoder_frames_ : self.copies_);
    }
    return self.supply_.calls().new_frame(self.supply_.calls().context, request, frame);
  }
  static void* ShareFrame(void* context, void* handle) {
    const FhmFrameCalls& calls = static_cast<CountedFrames*>(context)->supply_.calls();
    return calls.share_frame(calls.context, handle);
  }
  static void ReleaseFrame(void* context, void* handle) {
    const FhmFrameCalls& calls = static_cast<CountedFrames*>(context)->supply_.calls();
    calls.release_frame(calls.context, handle);
  }

  media::HostFrameSupply supply_;
  FhmFrameCalls calls_;
  std::mutex mutex_;
  int decoder_frames_ = 0;
  int copies_ = 0;
};

struct IntoHostFramesCase {
  std::string name;  // the test's name and the clip's file name
  std::string encoder;
  std::vector<std::string> make;
  bool convert;       // read with --to-yv12, against ffmpeg's -pix_fmt yuv420p
  bool decoded_into;  // whether the decoder decodes into the host's frames
};

void PrintTo(const IntoHostFramesCase& c, std::ostream* os) { *os << c.name; }

class FfmpegReaderIntoHostFrames : public FfmpegClips,
                                   public ::testing::WithParamInterface<IntoHostFramesCase> {};

// Every frame is the one ffmpeg decodes: taken as the decoder wrote it
// where the decoder wrote into the host's frame, else copied or converted
// into a frame of the host's.
TEST_P(FfmpegReaderIntoHostFrames, GivesEveryFrameAsFfmpegDecodesIt) {
  const IntoHostFramesCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip(c.name, c.make);
  const DecodedClip expected =
      DecodeWithFfmpeg(clip, c.convert ? std::vector<std::string>{"-pix_fmt", "yuv420p"}
                                       : std::vector<std::string>{});
  ASSERT_FALSE(expected.frames.empty());

  CountedFrames frames;
  std::vector<std::string> lines;
  media::FfmpegReaderOptions options;
  options.convert_to_yv12 = c.convert;
  options.log = [&lines](std::string_view line) { lines.emplace_back(line); };
  {
    const VideoFile file(clip, options, &frames.calls());
    media::FfmpegReader& reader = file.reader();
    std::size_t n = 0;
    for (FhmFrame read{}; reader.ReadDecodedFrame(&read, nullptr); ++n) {
      const PVideoFrame frame = frames.supply().Adopt(read.handle);
      frames.supply().Collect();
      ASSERT_LT(n, expected.frames.size());
      const auto planes = host::ReadablePlanes(*frame.get());
      host::PlaneBuffer bytes[host::kPlaneCount];
      for (int p = 0; p < host::kPlaneCount; ++p) {
        bytes[p] = {const_cast<std::uint8_t*>(planes[p].data), planes[p].pitch, planes[p].row_size,
                    planes[p].height};
      }
      EXPECT_TRUE(PlaneBytes(bytes) == expected.frames[n]) << "frame " << n << " differs";
    }
    EXPECT_EQ(n, expected.frames.size());
    EXPECT_EQ(reader.frames_read(), static_cast<std::int64_t>(n));
  }
  EXPECT_TRUE(lines.empty()) << lines.front();
  if (c.decoded_into) {
    EXPECT_GT(frames.decoder_frames(), 0);
    EXPECT_EQ(frames.copies(), 0);
  } else {
    EXPECT_EQ(frames.decoder_frames(), 0);
    EXPECT_EQ(frames.copies(), static_cast<int>(expected.frames.size()));
  }
  frames.supply().Collect();
  EXPECT_EQ(frames.supply().LiveFrames(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FfmpegReaderIntoHostFrames,
    ::testing::Values(
        IntoHostFramesCase{"mpeg2_telecined.mpg", "mpeg2video", kTelecinedMpeg2, false, true},
        IntoHostFramesCase{"h264_interlaced.mkv", "libx264", kInterlacedH264, false, true},
        // 238 lines, coded as 240 and cropped at the bottom; 344 samples
        // across, coded as 352, the decoder's samples past the row size.
        IntoHostFramesCase{
            "h264_cropped.mkv", "libx264",
            Args(kTestSource, {"-frames:v", "8", "-vf", "scale=344:238", "-c:v", "libx264"}), false,
            true},
        // A row size that is no multiple of 8, and one the decoder writes
        // past: copied into zeroed padding, which the scan reads.
        IntoHostFramesCase{
            "h264_odd_width.mkv", "libx264",
            Args(kTestSource, {"-frames:v", "4", "-vf", "crop=318:240:0:0", "-c:v", "libx264"}),
            false, false},
        IntoHostFramesCase{
            "h264_10bit.mkv", "libx264",
            Args(kTestSource, {"-frames:v", "4", "-pix_fmt", "yuv420p10le", "-c:v", "libx264"}),
            true, false}),
    [](const ::testing::TestParamInfo<IntoHostFramesCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

struct PaintedCase {
  std::string name;
  std::string encoder;
  std::vector<std::string> make;
  // Whether the decoder keeps some frames as references for longer than
  // the reader decodes ahead, or lets go of almost every frame in time.
  bool holds_some;
};

void PrintTo(const PaintedCase& c, std::ostream* os) { *os << c.name; }

class FfmpegModuleFrames : public FfmpegClips, public ::testing::WithParamInterface<PaintedCase> {};

// Through the module, as framehost reads: each frame is made writable and
// painted white, as a filter that marks frames does. A frame the decoder
// still holds as a reference is shared, so the filter paints a copy; were
// the decoder's own reference painted, the frames predicted from it would
// differ from ffmpeg's.
TEST_P(FfmpegModuleFrames, AreNeverPaintedWhileTheDecoderHoldsThem) {
  const PaintedCase& c = GetParam();
  if (const std::string why = MissingEncoder(c.encoder); !why.empty()) GTEST_SKIP() << why;
  const std::string clip = MakeClip(c.name, c.make);
  const DecodedClip expected = DecodeWithFfmpeg(clip);
  ASSERT_FALSE(expected.frames.empty());

  const int fd = open(clip.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int shared = 0;
  {
    host::Environment env(0);
    media::FfmpegReaderOptions options;
    media::StreamSourceClip source(
        env, media::FfmpegModule(FFMPEG_MODULE_PATH).Open(fd, {}, clip, options), clip);
    int n = 0;
    for (; source.HasFrame(n); ++n) {
      PVideoFrame frame = source.GetFrame(n, &env);
      shared += env.MakeWritable(&frame) ? 1 : 0;
      ASSERT_LT(static_cast<std::size_t>(n), expected.frames.size());
      const auto planes = host::WritablePlanes(frame);
      EXPECT_TRUE(PlaneBytes(planes.data()) == expected.frames[n]) << "frame " << n << " differs";
      for (std::int32_t r = 0; r < planes[0].height; ++r) {
        std::memset(planes[0].data + r * planes[0].pitch, 255, planes[0].row_size);
      }
    }
    EXPECT_EQ(static_cast<std::size_t>(n), expected.frames.size());
  }
  close(fd);
  // Those the decoder still held were copied; the others were the
  // filter's alone.
  if (c.holds_some) {
    EXPECT_GT(shared, 0);
  } else {
    EXPECT_LE(shared * 10, static_cast<int>(expected.frames.size())) << shared << " shared";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, FfmpegModuleFrames,
    ::testing::Values(
        PaintedCase{"h264_16_references.mkv", "libx264",
                    Args(kInterlacedH264, {"-x264opts", "ref=16:bframes=8:b-pyramid=normal"}),
                    true},
        PaintedCase{"mpeg2_b_frames.mpg", "mpeg2video",
                    Args(kMpeg2, {"-bf", "2", "-g", "12", "-flags", "+ildct+ilme"}), false}),
    [](const ::testing::TestParamInfo<PaintedCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == '.' ? '_' : c;
      return name;
    });

}  // namespace
}  // namespace vorlith::testing
