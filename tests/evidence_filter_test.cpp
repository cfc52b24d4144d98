// The filter framehost puts in front of the plugin: it hands on every frame
// as it came, so the plugin still holds each frame alone and paints it
// without a copy, and it measures the evidence of each frame that follows
// its predecessor.
#include "evidence_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_test_fixture.h"

namespace vorlith::testing {
namespace {

constexpr int kFrames = 12;

// The bytes of every plane of `frame`, row by row.
std::string PlaneBytes(const VideoFrame& frame) {
  std::string bytes;
  for (const int plane : {PLANAR_Y, PLANAR_U, PLANAR_V}) {
    for (int r = 0; r < frame.GetHeight(plane); ++r) {
      bytes.append(reinterpret_cast<const char*>(frame.GetReadPtr(plane)) +
                       static_cast<std::ptrdiff_t>(r) * frame.GetPitch(plane),
                   static_cast<std::size_t>(frame.GetRowSize(plane)));
    }
  }
  return bytes;
}

class EvidenceFilterTest : public PluginTest {
 protected:
  // Telecine's woven pair on positions 2 and 3, as combed blocks; the
  // painted frames that Vorlith(show=true) returns, and the copies its
  // MakeWritable took, with or without the evidence filter between.
  struct Run {
    std::vector<std::string> frames;
    int copies = 0;
  };
  Run PaintedFrames(bool with_evidence) {
    env_.make_writable_copies = 0;
    const PClip source(NewSource(Yv12Info(720, 480, kFrames),
                                 [](int n) { return n % 5 == 2 || n % 5 == 3 ? 300 : 0; }));
    const PClip input =
        with_evidence ? PClip(new runner::EvidenceFilter(source, {true, true})) : source;
    const PClip filter = CallVorlith(input, {{"show", AVSValue(true)}});
    Run run;
    for (int n = 0; n < kFrames; ++n)
      run.frames.push_back(PlaneBytes(*filter->GetFrame(n, &env_).get()));
    run.copies = env_.make_writable_copies;
    return run;
  }
};

TEST_F(EvidenceFilterTest, ThePluginPaintsEveryFrameWithoutACopy) {
  const Run plain = PaintedFrames(false);
  const Run measured = PaintedFrames(true);
  EXPECT_EQ(plain.copies, 0);
  EXPECT_EQ(measured.copies, 0);
  // Each frame released before the next was made: one buffer served all.
  EXPECT_EQ(env_.frames().BuffersAllocated(), 1);
  ASSERT_EQ(measured.frames.size(), plain.frames.size());
  for (int n = 0; n < kFrames; ++n) {
    EXPECT_TRUE(measured.frames[n] == plain.frames[n]) << "frame " << n;
  }
}

// Evidence for a frame that follows the one requested before it, and only
// while it is the last one requested.
TEST_F(EvidenceFilterTest, MeasuresFramesInOrderOnly) {
  TestSourceClip* source = NewSource(Yv12Info(64, 64, 10), [](int n) { return n % 3; });
  runner::EvidenceFilter filter(PClip(source), {true, true});
  const struct {
    int request;
    bool measured;
  } steps[] = {{0, false}, {1, true}, {2, true}, {2, false}, {5, false}, {6, true}, {4, false}};
  for (const auto& step : steps) {
    filter.GetFrame(step.request, &env_);
    EXPECT_EQ(filter.EvidenceOf(step.request).has_value(), step.measured) << step.request;
    EXPECT_FALSE(filter.EvidenceOf(step.request + 1).has_value());
  }
}

}  // namespace
}  // namespace vorlith::testing
