// The host's frames: layout, zeroed padding, recycling and MakeWritable;
// frames with a decoder's room, frames over borrowed memory, asked for from
// several threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "environment.h"
#include "frame_pool.h"

namespace vorlith::testing {
namespace {

VideoInfo Info(int width, int height, int pixel_type) {
  VideoInfo vi;
  vi.width = width;
  vi.height = height;
  vi.pixel_type = pixel_type;
  return vi;
}

struct LayoutCase {
  int width;
  int height;
  int pixel_type;
  int luma_row_size;
  int chroma_row_size;
  int chroma_height;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class FrameLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FrameLayout, RowsAreAlignedAndPaddingIsZero) {
  const LayoutCase& c = GetParam();
  host::FramePool pool;
  // Each case runs in both row orders; a bottom-up frame has a negative pitch, so stepping from
  // GetReadPtr by the pitch moves backwards through memory.
  for (const host::RowOrder order : {host::RowOrder::kTopDown, host::RowOrder::kBottomUp}) {
    PVideoFrame frame = pool.NewFrame(Info(c.width, c.height, c.pixel_type), order);
    EXPECT_EQ(frame->GetRowSize(), c.luma_row_size);
    EXPECT_EQ(frame->GetRowSize(PLANAR_U), c.chroma_row_size);
    EXPECT_EQ(frame->GetHeight(PLANAR_V), c.chroma_height);
    for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
      const int pitch = frame->GetPitch(plane);
      // Packed types such as YUY2 report zero height for U and V, so those planes are skipped
      // before any pitch or padding check.
      if (frame->GetHeight(plane) == 0) continue;
      EXPECT_EQ(pitch < 0, order == host::RowOrder::kBottomUp);
      const int stride = pitch < 0 ? -pitch : pitch;
      // The stride must hold the row rounded up to a multiple of 8 bytes, e.g. a 721-byte luma row
      // needs a stride of at least 728.
      EXPECT_GE(stride, (frame->GetRowSize(plane) + 7) / 8 * 8);
      for (int r = 0; r < frame->GetHeight(plane); ++r) {
        const std::uint8_t* row = frame->GetReadPtr(plane) + static_cast<std::ptrdiff_t>(r) * pitch;
        // Every row, not just the first, must start on a 64-byte boundary, so the stride itself
        // has to be a multiple of 64.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(row) % 64, 0u);
        // The bytes between the row size and the stride must read zero; ASSERT stops at the first
        // dirty byte rather than reporting every one.
        for (int j = frame->GetRowSize(plane); j < stride; ++j) ASSERT_EQ(row[j], 0);
      }
    }
  }
}

// Row sizes are in bytes: YUY2 at width 100 gives 200 and has no chroma planes, while odd I420
// sizes round chroma up, e.g. 721x481 gives 361x241.
INSTANTIATE_TEST_SUITE_P(Table, FrameLayout,
                         ::testing::Values(LayoutCase{720, 480, VideoInfo::CS_YV12, 720, 360, 240},
                                           LayoutCase{721, 481, VideoInfo::CS_I420, 721, 361, 241},
                                           LayoutCase{1, 1, VideoInfo::CS_YV12, 1, 1, 1},
                                           LayoutCase{100, 20, VideoInfo::CS_YUY2, 200, 0, 0}));

TEST(FramePool, RecyclesBuffersAndClearsTheirPadding) {
  host::FramePool pool;
  const VideoInfo vi = Info(12, 16, VideoInfo::CS_YV12);
  {
    PVideoFrame frame = pool.NewFrame(vi);
    // A painting filter may set the bytes just past the row size.
    frame->GetWritePtr()[12] = 255;
  }
  EXPECT_EQ(pool.LiveFrames(), 0);
  const std::int64_t allocated = pool.BuffersAllocated();
  // Each request uses the same VideoInfo. An unchanged BuffersAllocated shows every request reused
  // a kept buffer, and a zero at byte 12 shows the padding was cleared on reuse.
  for (int i = 0; i < 100; ++i) {
    PVideoFrame frame = pool.NewFrame(vi);
    EXPECT_EQ(frame->GetReadPtr()[12], 0);
  }
  EXPECT_EQ(pool.BuffersAllocated(), allocated);
}

TEST(MakeWritable, CopiesOnlyASharedFrame) {
  host::Environment env(0);
  PVideoFrame alone = env.frames().NewFrame(Info(16, 16, VideoInfo::CS_YV12));
  VideoFrame* const original = alone.get();
  // With the handle as the only reference, MakeWritable returns false and leaves the same frame in
  // place.
  EXPECT_FALSE(env.MakeWritable(&alone));
  EXPECT_EQ(alone.get(), original);

  alone->GetWritePtr()[5] = 7;
  alone->GetWritePtr(PLANAR_V)[3] = 9;
  PVideoFrame held_elsewhere = alone;
  // A second reference takes writability away: GetWritePtr now returns null.
  EXPECT_EQ(alone->GetWritePtr(), nullptr);
  // The shared frame is replaced by a copy that keeps the Y and V bytes, which leaves
  // held_elsewhere as the only reference to the original.
  EXPECT_TRUE(env.MakeWritable(&alone));
  EXPECT_NE(alone.get(), original);
  ASSERT_NE(alone->GetWritePtr(), nullptr);
  EXPECT_EQ(alone->GetReadPtr()[5], 7);
  EXPECT_EQ(alone->GetReadPtr(PLANAR_V)[3], 9);
  EXPECT_EQ(held_elsewhere.ReferenceCount(), 1);
}

// `room` gives, for each plane, the pitch and rows the decoder asks for, plus tail_bytes it may
// write past the last row.
struct RoomCase {
  const char* name;
  int width;
  int height;
  host::DecoderRoom room;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class DecoderFrameLayout : public ::testing::TestWithParam<RoomCase> {};

// Each plane has the pitch asked for and all its room: filling every row
// of the room and the tail after it, plane by plane, changes no other
// plane (and AddressSanitizer sees no write past the buffer).
TEST_P(DecoderFrameLayout, HoldsEveryPlanesRoom) {
  const RoomCase& c = GetParam();
  host::FramePool pool;
  PVideoFrame frame = pool.NewDecoderFrame(Info(c.width, c.height, VideoInfo::CS_I420), c.room);
  ASSERT_TRUE(frame->IsWritable());
  EXPECT_EQ(frame->GetRowSize(), c.width);
  // Chroma height rounds up, e.g. 1080 gives 540 and 239 gives 120.
  EXPECT_EQ(frame->GetHeight(PLANAR_U), (c.height + 1) / 2);
  const int planes[3] = {PLANAR_Y, PLANAR_U, PLANAR_V};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(frame->GetPitch(planes[p]), c.room.pitch[p]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame->GetReadPtr(planes[p])) % 64, 0u);
    // Planes are filled in Y, U, V order with the values 1, 2, 3, so a later plane's fill that
    // reaches into an earlier plane shows up in the check below.
    std::memset(frame->GetWritePtr(planes[p]), p + 1,
                static_cast<std::size_t>(c.room.pitch[p]) * c.room.rows[p] + c.room.tail_bytes);
  }
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < frame->GetHeight(planes[p]); ++r) {
      const std::uint8_t* row = frame->GetReadPtr(planes[p]) + r * frame->GetPitch(planes[p]);
      for (int j = 0; j < frame->GetRowSize(planes[p]); ++j) ASSERT_EQ(row[j], p + 1);
    }
  }
}

// The room may far exceed the picture: "tiny" asks for a pitch of 128 and 32 rows for an 8x2
// frame, and "odd_size" asks for 256 rows for 239.
INSTANTIATE_TEST_SUITE_P(
    Table, DecoderFrameLayout,
    ::testing::Values(
        // H.264 at 1080 lines: 1088 coded, 2 more rows read, tails for AVX-512.
        RoomCase{"hd", 1920, 1080, {{1920, 960, 960}, {1090, 545, 545}, 79}},
        RoomCase{"sd_wide_pitch", 720, 480, {{768, 384, 384}, {480, 240, 240}, 47}},
        RoomCase{"odd_size", 344, 239, {{384, 192, 192}, {256, 128, 128}, 0}},
        RoomCase{"tiny", 8, 2, {{128, 64, 64}, {32, 16, 16}, 79}}),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return info.param.name; });

TEST(DecoderFrame, RefusesRoomThatDoesNotHoldThePlanes) {
  host::FramePool pool;
  // `fits` is a valid room for 720x480 I420. Each refusal below changes one thing, e.g. 704 is
  // under the row size of 720 and 736 is not a multiple of 64.
  const host::DecoderRoom fits{{768, 384, 384}, {480, 240, 240}, 0};
  const VideoInfo vi = Info(720, 480, VideoInfo::CS_I420);
  EXPECT_TRUE(pool.NewDecoderFrame(vi, fits));
  struct Refusal {
    const char* what;
    VideoInfo vi;
    host::DecoderRoom room;
  };
  const Refusal refusals[] = {
      {"a pitch under the row size", vi, {{704, 384, 384}, {480, 240, 240}, 0}},
      {"a pitch no multiple of 64", vi, {{736, 384, 384}, {480, 240, 240}, 0}},
      {"a chroma pitch under its row size", vi, {{768, 320, 384}, {480, 240, 240}, 0}},
      {"rows under the height", vi, {{768, 384, 384}, {480, 239, 240}, 0}},
      {"a negative tail", vi, {{768, 384, 384}, {480, 240, 240}, -1}},
      {"packed pixels", Info(720, 480, VideoInfo::CS_YUY2), fits},
      {"no picture", Info(0, 480, VideoInfo::CS_I420), fits},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_THROW(pool.NewDecoderFrame(refusal.vi, refusal.room), std::invalid_argument)
        << refusal.what;
  }
  // A refused request must leave no frame live.
  EXPECT_EQ(pool.LiveFrames(), 0);
}

// A decoder writes past the row size; a frame handed out again has its
// padding zeroed, as every frame of the host has, and is one of those kept.
TEST(DecoderFrame, IsRecycledWithItsPaddingCleared) {
  host::FramePool pool;
  const VideoInfo vi = Info(344, 240, VideoInfo::CS_I420);
  // A width of 344 in a pitch of 384 leaves 40 padding bytes, 344 to 383, in each luma row.
  const host::DecoderRoom room{{384, 192, 192}, {256, 128, 128}, 79};
  {
    PVideoFrame frame = pool.NewDecoderFrame(vi, room);
    // Fills all 256 rows of the room with 200, padding and the rows past the picture included.
    std::memset(frame->GetWritePtr(), 200, 384 * 256);
  }
  const std::int64_t allocated = pool.BuffersAllocated();
  PVideoFrame again = pool.NewDecoderFrame(vi, room);
  // The released buffer is handed out again.
  EXPECT_EQ(pool.BuffersAllocated(), allocated);
  // Only the picture's 240 rows are checked; the 16 extra rows of room are not.
  for (int r = 0; r < 240; ++r) {
    for (int j = 344; j < 384; ++j) ASSERT_EQ(again->GetReadPtr()[r * 384 + j], 0);
  }
  // Its copy, as MakeWritable takes it, has the same layout.
  const PVideoFrame copy = pool.CopyOf(*again.get());
  EXPECT_EQ(copy->GetPitch(PLANAR_V), 192);
}

// A frame over borrowed memory: its planes lie packed where the memory is, a
// shared one is copied into a frame of the pool by MakeWritable, and the
// memory's keeper goes with the frame's last reference.
TEST(FrameOver, LaysThePlanesOverTheMemoryAndReleasesItsKeeperWithTheFrame) {
  host::Environment env(0);
  // 144 bytes: a 16x6 luma plane followed by two 8x3 chroma planes.
  std::vector<std::uint8_t> bytes(16 * 6 + 2 * 8 * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  auto keeper = std::make_shared<int>(0);
  // `watch` sees, without holding the keeper alive, when the frame lets it go.
  const std::weak_ptr<int> watch = keeper;
  PVideoFrame frame =
      env.frames().FrameOver(Info(16, 6, VideoInfo::CS_I420), bytes.data(), std::move(keeper));
  EXPECT_EQ(frame->GetReadPtr(), bytes.data());
  EXPECT_EQ(frame->GetReadPtr(PLANAR_U), bytes.data() + 96);
  EXPECT_EQ(frame->GetReadPtr(PLANAR_V), bytes.data() + 96 + 24);
  EXPECT_EQ(frame->GetPitch(), 16);
  EXPECT_EQ(frame->GetPitch(PLANAR_V), 8);
  EXPECT_EQ(frame->GetHeight(PLANAR_V), 3);
  // As the only reference, a borrowed frame is writable in place.
  EXPECT_EQ(frame->GetWritePtr(), bytes.data());

  PVideoFrame shared = frame;
  // The copy lands in a pool frame with a pitch of 64, not the packed 16.
  EXPECT_TRUE(env.MakeWritable(&frame));
  EXPECT_EQ(frame->GetPitch(), 64);
  for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
    for (int r = 0; r < shared->GetHeight(plane); ++r) {
      EXPECT_EQ(std::memcmp(frame->GetReadPtr(plane) + r * frame->GetPitch(plane),
                            shared->GetReadPtr(plane) + r * shared->GetPitch(plane),
                            static_cast<std::size_t>(shared->GetRowSize(plane))),
                0);
    }
  }
  // The keeper lives while `shared` still references the borrowed frame, and dies when that last
  // reference is dropped.
  EXPECT_FALSE(watch.expired());
  shared = nullptr;
  EXPECT_TRUE(watch.expired());
  // The one live frame left is the pool copy that `frame` holds.
  EXPECT_EQ(env.frames().LiveFrames(), 1);
}

TEST(FrameOver, RefusesRowsThatAreNotWholeBlocksOf8) {
  host::FramePool frames;
  std::vector<std::uint8_t> bytes(64 * 64 * 2);
  // Chroma rows of 12 samples; then a packed type.
  EXPECT_THROW(frames.FrameOver(Info(24, 8, VideoInfo::CS_I420), bytes.data(), nullptr),
               std::invalid_argument);
  EXPECT_THROW(frames.FrameOver(Info(16, 8, VideoInfo::CS_YUY2), bytes.data(), nullptr),
               std::invalid_argument);
  EXPECT_EQ(frames.LiveFrames(), 0);
}

// A decoder's threads ask for frames, and give them up, at once.
TEST(FramePool, ServesSeveralThreadsAtOnce) {
  host::FramePool pool;
  const host::DecoderRoom room{{128, 64, 64}, {64, 32, 32}, 79};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread asks for its own sizes (width 64 + 8t, height 16 + t), all inside `room`. It
    // drops its oldest three frames whenever it holds more than six, so frames are requested and
    // released on all threads at once.
    threads.emplace_back([&pool, &room, t] {
      std::vector<PVideoFrame> held;
      for (int i = 0; i < 500; ++i) {
        held.push_back(pool.NewDecoderFrame(Info(64 + 8 * t, 48, VideoInfo::CS_I420), room));
        held.push_back(pool.NewFrame(Info(32, 16 + t, VideoInfo::CS_YV12)));
        if (held.size() > 6) held.erase(held.begin(), held.begin() + 3);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // After the joins every thread's frames are destroyed, so a count of zero shows each release
  // from every thread was counted.
  EXPECT_EQ(pool.LiveFrames(), 0);
}

}  // namespace
}  // namespace vorlith::testing
