// The field evidence and the frame judgement on real camera footage that
// ffmpeg weaves: film shifted by a field (each frame the second field of one
// picture and the first of the next) pairs its frames' fields across
// frames, in either field order; interlaced video of the same pictures does
// not, nor does progressive video, and 3:2 telecine only where it weaves.
// The footage comes from tools/fetch-footage.sh; where it cannot be
// fetched the tests skip, and under CI they fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "field_evidence.h"
#include "frame_judgement.h"
#include "frame_record.h"
#include "processor_features.h"
#include "run_process.h"

namespace vorlith::testing {
namespace {

using insight::FrameJudgement;
using insight::FrameLook;

constexpr int kWidth = 720;
constexpr int kHeight = 576;

// The footage cache, or empty where it cannot be fetched.
const std::string& FootageDir() {
  static const std::string dir = [] {
    ProcessResult fetched = RunProcess({FETCH_FOOTAGE_PATH});
    while (!fetched.out.empty() && fetched.out.back() == '\n') fetched.out.pop_back();
    return fetched.exit_status == 0 ? fetched.out : std::string();
  }();
  return dir;
}

// The judgements of the frames that `filters` make of the footage file
// `source`, as 720x576 luma, measured by the widest form this processor
// runs; with no report lines, as from a plugin that reports no frame.
std::vector<FrameJudgement> JudgeFootage(const std::string& source, const std::string& filters) {
  const std::string command = "ffmpeg -v error -i '" + FootageDir() + "/" + source + "' -vf '" +
                              filters + ",format=gray,setpts=N' -fps_mode passthrough" +
                              " -f rawvideo - 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  insight::FrameRecords records;
  const platform::ProcessorFeatures features = platform::ReadProcessorFeatures();
  insight::FieldEvidenceMeter meter(insight::ProcessorLevels{features.sse2, features.avx2});
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(kWidth) * kHeight);
  std::int64_t frames = 0;
  while (pipe && std::fread(plane.data(), plane.size(), 1, pipe.get()) == 1) {
    records.Extend(frames + 1);
    insight::KeepEvidence(records[frames], meter.Measure({plane.data(), kWidth, kWidth, kHeight}),
                          0);
    ++frames;
  }
  return insight::JudgeFrames(
      records, frames, 80,
      {kWidth / 8 * (kHeight / 8), insight::EvidenceBlocksOf(kWidth, kHeight)});
}

constexpr const char* kCockatoo =
    "usr/lib/python3/dist-packages/imageio/resources/images/cockatoo.mp4";
constexpr const char* kBall = "usr/share/pymecavideo/data/video/balle-jbart.mp4";

// The source's first 200 frames as pictures at `rate`, at 720x576.
std::string Pictures(const std::string& rate) {
  return "trim=end_frame=200,settb=1/" + rate + ",setpts=N,scale=720:576";
}

struct Share {
  int pairs_across = 0;
  int moving = 0;
};

Share PairsAcrossOf(const std::vector<FrameJudgement>& judgements) {
  Share share;
  for (const FrameJudgement& j : judgements) {
    if (j.look == FrameLook::kStill) continue;
    ++share.moving;
    share.pairs_across += j.pairs_across;
  }
  return share;
}

class EvidenceFootage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FootageDir().empty()) return;
    if (std::getenv("CI") != nullptr) FAIL() << "the footage cannot be fetched";
    GTEST_SKIP() << "the footage cannot be fetched";
  }
};

// Shifted film: the pictures' fields, the first one dropped, woven two by
// two (the first of each pair as the top field or as the bottom one). Its
// frames pair across on nearly every moving frame; interlaced video of the
// same pictures taken for fields, woven either way, on nearly none.
TEST_F(EvidenceFootage, ShiftedFilmPairsItsFieldsAcrossFramesAndInterlacedVideoDoesNot) {
  for (const char* source : {kCockatoo, kBall}) {
    for (const std::string order : {"top", "bottom"}) {
      const Share shifted = PairsAcrossOf(JudgeFootage(
          source,
          Pictures("25") + ",separatefields,trim=start_frame=1,weave=first_field=" + order));
      const Share interlaced =
          PairsAcrossOf(JudgeFootage(source, Pictures("50") + ",tinterlace=interleave_" + order));
      std::cout << source << ", " << order << " field first: shifted film pairs across on "
                << shifted.pairs_across << " of " << shifted.moving
                << " moving frames, interlaced video on " << interlaced.pairs_across << " of "
                << interlaced.moving << '\n';
      ASSERT_GT(shifted.moving, 150) << source;
      ASSERT_GT(interlaced.moving, 80) << source;
      EXPECT_GE(shifted.pairs_across * 100, shifted.moving * 95) << source << ", " << order;
      EXPECT_LE(interlaced.pairs_across * 100, interlaced.moving * 5) << source << ", " << order;
    }
  }
}

// Progressive video never pairs across; 3:2 telecine only on the frames
// that weave two pictures, whose first field the frame before showed.
TEST_F(EvidenceFootage, ProgressiveAndTelecineKeepTheirJudgements) {
  const std::vector<FrameJudgement> progressive = JudgeFootage(kCockatoo, Pictures("25"));
  for (std::size_t f = 0; f < progressive.size(); ++f) {
    EXPECT_NE(progressive[f].look, FrameLook::kCombed) << "frame " << f;
    EXPECT_FALSE(progressive[f].pairs_across) << "frame " << f;
  }
  const std::vector<FrameJudgement> telecine =
      JudgeFootage(kCockatoo, Pictures("24") + ",telecine=first_field=top:pattern=23");
  int combed = 0;
  for (std::size_t f = 0; f < telecine.size(); ++f) {
    // Woven at positions 2 and 3 of each cycle of five.
    const bool woven = f % 5 == 2 || f % 5 == 3;
    combed += telecine[f].look == FrameLook::kCombed;
    if (telecine[f].look != FrameLook::kStill) {
      EXPECT_EQ(telecine[f].look == FrameLook::kCombed, woven) << "frame " << f;
    }
    if (!woven) {
      EXPECT_FALSE(telecine[f].pairs_across) << "frame " << f;
    }
  }
  EXPECT_GT(combed, 90);
}

}  // namespace
}  // namespace vorlith::testing
