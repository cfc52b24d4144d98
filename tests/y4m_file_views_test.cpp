// Large frames of a y4m file handed over as views of the file's pages: they
// hold the file's bytes and carry what a read frame carries, wherever the
// stream begins in the file; writing into one changes the process's copy
// alone; a frame cut short is read and named; and a file cut short under a
// view ends the process with its line instead of a crash, whether the
// frame is read or written out, while a bus error elsewhere is left to end
// it as it would.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "descriptor_io.h"
#include "file_view.h"
#include "frame_planes.h"
#include "frame_pool.h"
#include "unfinished_files.h"
#include "y4m_reader.h"
#include "y4m_streams.h"

namespace vorlith::testing {
namespace {

using media::HostFrames;
using media::Y4mReader;

// 1024x256 frames hold 393,216 bytes: large enough to be viewed.
constexpr const char* kLargeFrames = "YUV4MPEG2 W1024 H256 F25:1 It";

std::string FrameBytes(const VideoFrame& frame) {
  std::string bytes;
  for (const host::PlaneView& plane : host::ReadablePlanes(frame)) {
    for (int r = 0; r < plane.height; ++r) {
      bytes.append(reinterpret_cast<const char*>(plane.data + r * plane.pitch),
                   static_cast<std::size_t>(plane.row_size));
    }
  }
  return bytes;
}

struct ViewCase {
  const char* name;
  std::string header_line;
  HostFrames host_frames;
  std::size_t bytes_before;  // before the stream, which the descriptor starts past
  bool viewed;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class FileViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(FileViewTest, FramesHoldTheFileBytesAndCarryTheirParameters) {
  const ViewCase& c = GetParam();
  const TestStream stream = MakeTestStream(c.header_line, {"", " Ib", " XFRAME=tagged"});
  TempFile input(std::string(c.bytes_before, 'x') + stream.bytes);
  ASSERT_EQ(lseek(input.fd(), static_cast<off_t>(c.bytes_before), SEEK_SET),
            static_cast<off_t>(c.bytes_before));

  Y4mReader reader(input.fd(), "in.y4m", {}, c.host_frames);
  host::FramePool frames;
  // All held at once: a frame stays right while later ones are taken.
  std::vector<PVideoFrame> held;
  for (std::size_t f = 0; f < stream.frame_planes.size(); ++f) {
    media::FrameInfo info;
    held.push_back(reader.ReadHostFrame(frames, &info));
    ASSERT_TRUE(held.back()) << "frame " << f;
    EXPECT_EQ(info.parameters, stream.frame_parameters[f]);
  }
  EXPECT_FALSE(reader.ReadHostFrame(frames, nullptr));
  for (std::size_t f = 0; f < held.size(); ++f) {
    EXPECT_TRUE(FrameBytes(*held[f].get()) == stream.frame_planes[f]) << "frame " << f;
  }
  EXPECT_EQ(reader.frames_read(), 3);
  // Views take no buffer of the pool.
  EXPECT_EQ(frames.BuffersAllocated() == 0, c.viewed);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FileViewTest,
    ::testing::Values(
        ViewCase{"large frames", kLargeFrames, HostFrames::kFileViews, 0, true},
        // Chroma rows rounded up; a stream that starts inside a page.
        ViewCase{"odd height", "YUV4MPEG2 W512 H513", HostFrames::kFileViews, 0, true},
        ViewCase{"stream past other bytes", kLargeFrames, HostFrames::kFileViews, 4099, true},
        // Frames of 13 MB, of which one window holds no more than one.
        ViewCase{"frames across windows", "YUV4MPEG2 W4096 H2160", HostFrames::kFileViews, 4099,
                 true},
        ViewCase{"pooled frames asked for", kLargeFrames, HostFrames::kPooled, 0, false},
        // Chroma rows of 500 samples are not whole blocks of 8.
        ViewCase{"width not a multiple of 16", "YUV4MPEG2 W1000 H400", HostFrames::kFileViews, 0,
                 false},
        ViewCase{"small frames", "YUV4MPEG2 W320 H240", HostFrames::kFileViews, 0, false}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(FileViews, WritingIntoAFrameLeavesTheFileAsItWas) {
  const TestStream stream = MakeTestStream(kLargeFrames, {"", ""});
  TempFile input(stream.bytes);
  Y4mReader reader(input.fd(), "in.y4m", {}, HostFrames::kFileViews);
  host::FramePool frames;
  const PVideoFrame frame = reader.ReadHostFrame(frames, nullptr);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frames.BuffersAllocated(), 0);
  const std::uint8_t first = frame->GetReadPtr()[0];
  frame->GetWritePtr()[0] = static_cast<std::uint8_t>(first + 1);
  frame->GetWritePtr(PLANAR_V)[5] = 0;

  EXPECT_EQ(frame->GetReadPtr()[0], static_cast<std::uint8_t>(first + 1));
  EXPECT_TRUE(input.Contents() == stream.bytes);
  const PVideoFrame next = reader.ReadHostFrame(frames, nullptr);
  ASSERT_TRUE(next);
  EXPECT_TRUE(FrameBytes(*next.get()) == stream.frame_planes[1]);
}

TEST(FileViews, AFrameCutShortIsReadAndNamed) {
  const TestStream stream = MakeTestStream(kLargeFrames, {"", ""});
  TempFile input(stream.bytes.substr(0, stream.bytes.size() - 1000));
  Y4mReader reader(input.fd(), "in.y4m", {}, HostFrames::kFileViews);
  host::FramePool frames;
  const PVideoFrame first = reader.ReadHostFrame(frames, nullptr);
  ASSERT_TRUE(first);
  EXPECT_TRUE(FrameBytes(*first.get()) == stream.frame_planes[0]);
  try {
    reader.ReadHostFrame(frames, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const media::MediaError& e) {
    EXPECT_STREQ(e.what(),
                 "in.y4m: frame 1 (counting from 0) is truncated: 1000 of its 393216 bytes are "
                 "missing");
  }
}

// The bus-error handler knows the windows by their slots, of which there
// are 64: a view that finds none free is not taken, and its bytes are read
// instead, until a window is let go.
TEST(FileViews, TakesNoViewWhileEveryWindowIsHeld) {
  TempFile file;
  constexpr off_t kApart = off_t{26} << 20;         // past a window's 24 MiB
  ASSERT_EQ(ftruncate(file.fd(), 66 * kApart), 0);  // sparse: no bytes written
  platform::FileViews views(file.fd());
  const auto take_at = [&](int i) {
    EXPECT_EQ(lseek(file.fd(), i * kApart, SEEK_SET), i * kApart);
    return views.Take(0, 4096);
  };
  std::vector<platform::FileView> held;
  for (int i = 0; i < 64; ++i) {
    held.push_back(take_at(i));
    ASSERT_TRUE(held.back()) << i;
  }
  EXPECT_FALSE(take_at(64));
  EXPECT_EQ(lseek(file.fd(), 0, SEEK_CUR), 64 * kApart);
  held.erase(held.begin());
  EXPECT_TRUE(take_at(65));
}

// Ways to touch a frame whose file was cut short under it: reading its
// samples, which faults, and writing them out, which fails.
struct CutShortCase {
  const char* name;
  void (*touch)(const VideoFrame& gone);
};

void PrintTo(const CutShortCase& c, std::ostream* os) { *os << c.name; }

class FileCutShortDeathTest : public ::testing::TestWithParam<CutShortCase> {};

// The file under a view cut short, and the view touched: what ends the
// process is the fault's.
[[noreturn]] void TouchAViewCutShort(const TempFile& input, void (*touch)(const VideoFrame& gone)) {
  Y4mReader reader(input.fd(), "in.y4m", {}, HostFrames::kFileViews);
  host::FramePool frames;
  const PVideoFrame frame = reader.ReadHostFrame(frames, nullptr);
  if (!frame || ftruncate(input.fd(), 0) != 0) std::_Exit(3);
  touch(*frame.get());
  std::_Exit(4);
}

void ReadSamples(const VideoFrame& gone) {
  const volatile std::uint8_t* const chroma = gone.GetReadPtr(PLANAR_V);
  std::_Exit(*chroma == 0 ? 5 : 6);
}

// The unfinished files go too, as with a second stop, so that no
// temporary file of an output is left behind.
TEST_P(FileCutShortDeathTest, EndsTheProcessWithItsLine) {
  const TestStream stream = MakeTestStream(kLargeFrames, {""});
  TempFile input(stream.bytes);
  const std::string part = ::testing::TempDir() + "file_view_test_output.part";
  std::ofstream(part) << "half an output";
  EXPECT_EXIT(
      {
        platform::SetViewFaultLine("in.y4m: cut short\n", platform::kStandardError);
        platform::UnfinishedFile unfinished;
        unfinished.Register(part);
        TouchAViewCutShort(input, GetParam().touch);
      },
      ::testing::ExitedWithCode(1), "^in.y4m: cut short\n$");
  EXPECT_FALSE(std::filesystem::exists(part));
}

INSTANTIATE_TEST_SUITE_P(
    Touches, FileCutShortDeathTest,
    ::testing::Values(
        CutShortCase{"read", ReadSamples},
        CutShortCase{
            "written out",
            [](const VideoFrame& gone) {
              TempFile output;
              platform::IoRange chroma{const_cast<std::uint8_t*>(gone.GetReadPtr(PLANAR_V)), 4096};
              platform::WriteRanges(output.fd(), &chroma, 1);
            }}),
    [](const auto& info) {
      return std::string(info.param.name) == "read" ? "Read" : "WrittenOut";
    });

// A line too long for the room kept for it loses its end, not its newline.
TEST(FileViewFaultDeathTest, ALongLineEndsWithItsNewline) {
  const TestStream stream = MakeTestStream(kLargeFrames, {""});
  TempFile input(stream.bytes);
  EXPECT_EXIT(
      {
        platform::SetViewFaultLine(std::string(10000, 'a') + " cut short\n",
                                   platform::kStandardError);
        TouchAViewCutShort(input, ReadSamples);
      },
      ::testing::ExitedWithCode(1), "^a+\n$");
}

// A bus error outside the views, while one is held, is no file cut short:
// the process dies of it as it would without views.
TEST(FileViewFaultDeathTest, ABusErrorElsewhereEndsTheProcessAsItWould) {
  const TestStream stream = MakeTestStream(kLargeFrames, {""});
  TempFile input(stream.bytes);
  TempFile other(std::string(8192, 'x'));
  EXPECT_EXIT(
      {
        platform::SetViewFaultLine("in.y4m: cut short\n", platform::kStandardError);
        Y4mReader reader(input.fd(), "in.y4m", {}, HostFrames::kFileViews);
        host::FramePool frames;
        const PVideoFrame frame = reader.ReadHostFrame(frames, nullptr);
        void* const mapped = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, other.fd(), 0);
        if (!frame || mapped == MAP_FAILED || ftruncate(other.fd(), 0) != 0) std::_Exit(3);
        const volatile std::uint8_t* const gone = static_cast<std::uint8_t*>(mapped);
        std::_Exit(*gone == 0 ? 5 : 6);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace vorlith::testing
