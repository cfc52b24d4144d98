// Randomized equivalence checker for the field evidence: every form that
// this machine supports is run against the scalar reference over a table of
// geometries and contents, from the same saved rows, and must give the same
// counts and leave every byte of the saved rows (guard bytes around them
// included) the same, and the plane untouched. Changing every byte of the
// plane outside the sampled blocks must change nothing: no form reads
// there.
//
// Prints its seed; `evidence_checker --seed=N` replays a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "checker_main.h"
#include "field_evidence.h"
#include "guarded_plane.h"
#include "processor_features.h"

namespace vorlith::testing {
namespace {

using insight::EvidenceCounts;
using insight::EvidenceForm;
using insight::SampledRows;

std::uint64_t g_seed = 0;

struct Geometry {
  std::int32_t width;
  std::int32_t pitch;  // negative for bottom-up storage
  std::int32_t height;
  std::size_t misalign;
};

// A sample of the previous frame and the current one at row r, column j.
struct Samples {
  std::uint8_t previous;
  std::uint8_t current;
};
using Content = std::function<Samples(std::mt19937_64&, std::int64_t r, std::int64_t j)>;

struct NamedContent {
  const char* name;
  Content sample;
};

std::vector<NamedContent> Contents() {
  using Rng = std::mt19937_64;
  const auto byte = [](Rng& rng) { return static_cast<std::uint8_t>(rng()); };
  return {
      {"random",
       [=](Rng& rng, std::int64_t, std::int64_t) {
         return Samples{byte(rng), byte(rng)};
       }},
      {"still",
       [=](Rng& rng, std::int64_t, std::int64_t) {
         const std::uint8_t b = byte(rng);
         return Samples{b, b};
       }},
      // The top field moves, the bottom one repeats: pulldown.
      {"one field moved",
       [=](Rng& rng, std::int64_t r, std::int64_t) {
         const std::uint8_t b = byte(rng);
         return Samples{b, r % 2 ? b : byte(rng)};
       }},
      // Samples 2 to 4 apart, so that motions land around the floor of 24.
      {"near the motion floor",
       [=](Rng& rng, std::int64_t, std::int64_t) {
         const auto b = static_cast<std::uint8_t>(100 + rng() % 50);
         return Samples{b, static_cast<std::uint8_t>(b + 2 + rng() % 3)};
       }},
      // Stripes of a random depth that change by 1 to 6 levels a sample:
      // motions around a floor that grows with the block's detail.
      {"near the detail floor",
       [=](Rng& rng, std::int64_t, std::int64_t j) {
         const auto b = static_cast<std::uint8_t>(100 + (j % 2 ? rng() % 48 : 0));
         return Samples{b, static_cast<std::uint8_t>(b + 1 + rng() % 6)};
       }},
      // Two pictures' fields in each frame, with noise: woven frames.
      {"woven",
       [=](Rng& rng, std::int64_t r, std::int64_t) {
         const auto base = static_cast<std::uint8_t>(rng() % 32);
         return Samples{static_cast<std::uint8_t>(base + (r % 2 ? 150 : 40)),
                        static_cast<std::uint8_t>(base + (r % 2 ? 60 : 190))};
       }},
      // Each frame's top field near the previous frame's bottom one (one
      // picture across two frames, as shifted film has it) and the other
      // weaves some 3 levels a sample further: sums around the margin.
      {"one picture across frames",
       [=](Rng& rng, std::int64_t r, std::int64_t j) {
         const auto base = static_cast<int>(100 + (j % 8) * 3);
         const auto at = [&](int offset) {
           return static_cast<std::uint8_t>(base + offset + static_cast<int>(rng() % 3));
         };
         return r % 2 ? Samples{at(0), at(3)} : Samples{at(6), at(0)};
       }},
      // Only 0 and 255: the largest sums, 2040 a block.
      {"extremes",
       [=](Rng& rng, std::int64_t, std::int64_t) {
         return Samples{static_cast<std::uint8_t>(rng() % 2 ? 255 : 0),
                        static_cast<std::uint8_t>(rng() % 2 ? 255 : 0)};
       }},
  };
}

std::vector<Geometry> TableGeometries() {
  const std::int32_t widths[] = {1,  7,  8,  9,  15, 16, 17, 24,  31,  32,  33,  40,
                                 48, 56, 63, 64, 65, 72, 96, 127, 128, 129, 255, 300};
  const std::int32_t heights[] = {-1, 0, 1, 5, 6, 7, 8, 23, 24, 30, 31, 32, 47, 55, 56};
  const std::int32_t paddings[] = {0, 5, 37};
  std::vector<Geometry> out;
  std::size_t misalign = 0;
  for (const std::int32_t width : widths) {
    for (const std::int32_t height : heights) {
      for (const std::int32_t padding : paddings) {
        for (const int sign : {1, -1}) {
          out.push_back({width, sign * (width + padding), height, misalign});
          misalign = (misalign + 13) % 64;
        }
      }
    }
  }
  return out;
}

std::vector<Geometry> RandomGeometries(std::mt19937_64& rng, int how_many) {
  std::vector<Geometry> out;
  for (int i = 0; i < how_many; ++i) {
    const auto width = static_cast<std::int32_t>(1 + rng() % 400);
    const auto height = static_cast<std::int32_t>(rng() % 70) - 1;
    const auto padding = static_cast<std::int32_t>(rng() % 72);
    out.push_back({width, (rng() % 2 ? 1 : -1) * (width + padding), height,
                   static_cast<std::size_t>(rng() % 64)});
  }
  return out;
}

insight::LumaRows RowsOf(GuardedPlane& plane) {
  const LumaPlane view = plane.View();
  return {view.read_ptr, view.pitch, plane.row_size(), plane.height()};
}

// Whether row r, column j of a plane is one the evidence samples.
bool Sampled(const SampledRows& rows, std::int64_t r, std::int64_t j) {
  return r % 24 >= 4 && r % 24 <= 6 && r / 24 < rows.bands && j < rows.blocks_across * 8;
}

// The saved rows of a form's run, fenced by guard bytes.
struct SavedRows {
  static constexpr std::size_t kGuard = 64;
  std::vector<std::uint8_t> bytes;

  SavedRows(std::size_t size, std::mt19937_64& rng) : bytes(size + 2 * kGuard, 0xA5) {
    for (std::size_t i = 0; i < size; ++i) bytes[kGuard + i] = static_cast<std::uint8_t>(rng());
  }
  std::uint8_t* data() { return bytes.data() + kGuard; }
};

std::string Describe(const EvidenceCounts& c) {
  return "blocks " + std::to_string(c.blocks) + ", moved " + std::to_string(c.top_moved) + "/" +
         std::to_string(c.bottom_moved) + "/" + std::to_string(c.moved) + ", order " +
         std::to_string(c.top_first) + "/" + std::to_string(c.bottom_first) + ", together " +
         std::to_string(c.together) + ", across " + std::to_string(c.top_across) + "/" +
         std::to_string(c.bottom_across) + ", combed " + std::to_string(c.combed) + ", motion " +
         std::to_string(c.top_motion) + "/" + std::to_string(c.bottom_motion);
}

// Checks every form beyond the reference on one pair of frames; returns the
// number of mismatches reported.
int CheckPlanes(const std::vector<EvidenceForm>& forms, const Geometry& g,
                const NamedContent& content, std::mt19937_64& rng) {
  GuardedPlane previous(g.width, g.pitch, g.height, g.misalign);
  GuardedPlane current(g.width, g.pitch, g.height, g.misalign);
  for (std::int64_t r = 0; r < previous.rows(); ++r) {
    for (std::int64_t j = 0; j < previous.stride(); ++j) {
      const Samples s = content.sample(rng, r, j);
      previous.At(r, j) = s.previous;
      current.At(r, j) = s.current;
    }
  }
  // The same plane with every byte the evidence must not read changed.
  GuardedPlane elsewhere = current;
  const SampledRows rows = insight::SampledRowsOf(RowsOf(current));
  for (std::int64_t r = 0; r < elsewhere.rows(); ++r) {
    for (std::int64_t j = 0; j < elsewhere.stride(); ++j) {
      if (!Sampled(rows, r, j)) elsewhere.At(r, j) ^= 0x5A;
    }
  }
  const std::size_t size = insight::SavedBytesOf(rows);
  SavedRows start(size, rng);
  insight::MeasureFieldsScalar(insight::SampledRowsOf(RowsOf(previous)), start.data());

  SavedRows reference = start;
  const GuardedPlane untouched = current;
  const EvidenceCounts expected =
      insight::MeasureFieldsScalar(insight::SampledRowsOf(RowsOf(current)), reference.data());
  const std::string where = std::to_string(g.width) + "x" + std::to_string(g.height) + " pitch " +
                            std::to_string(g.pitch) + " misalign " + std::to_string(g.misalign) +
                            ", content " + content.name + " (seed " + std::to_string(g_seed) + ")";
  int failures = 0;
  for (const EvidenceForm& form : forms) {
    for (GuardedPlane* plane : {&current, &elsewhere}) {
      SavedRows saved = start;
      const EvidenceCounts counts =
          form.measure(insight::SampledRowsOf(RowsOf(*plane)), saved.data());
      const char* which = plane == &current ? "" : " (bytes outside the samples changed)";
      if (counts != expected) {
        ADD_FAILURE() << form.name << which << ": " << Describe(counts) << " vs "
                      << Describe(expected) << ", " << where;
        ++failures;
      }
      const auto [mine, theirs] =
          std::mismatch(saved.bytes.begin(), saved.bytes.end(), reference.bytes.begin());
      if (mine != saved.bytes.end()) {
        ADD_FAILURE() << form.name << which << ": saved rows differ at byte "
                      << (mine - saved.bytes.begin()) << " of " << saved.bytes.size() << ", "
                      << where;
        ++failures;
      }
    }
    const std::string changed = current.FirstDifference(untouched);
    if (!changed.empty()) {
      ADD_FAILURE() << form.name << " wrote into the plane at " << changed << ", " << where;
      ++failures;
    }
  }
  return failures;
}

TEST(EvidenceChecker, EveryFormMatchesTheReference) {
  const platform::ProcessorFeatures features = platform::ReadProcessorFeatures();
  const insight::EvidenceFormList list = insight::EvidenceFormsFor({features.sse2, features.avx2});
  // The reference too: its run on a plane with other bytes outside the
  // samples must not differ either.
  const std::vector<EvidenceForm> forms(list.forms, list.forms + list.count);
  std::cout << "forms checked against the reference:";
  for (const EvidenceForm& form : forms) std::cout << ' ' << form.name;
  std::cout << '\n';

  std::mt19937_64 rng(g_seed);
  std::vector<Geometry> geometries = TableGeometries();
  const std::vector<Geometry> random = RandomGeometries(rng, 300);
  geometries.insert(geometries.end(), random.begin(), random.end());
  int failures = 0;
  for (const Geometry& g : geometries) {
    for (const NamedContent& content : Contents()) {
      failures += CheckPlanes(forms, g, content, rng);
      ASSERT_LT(failures, 20) << "stopping after 20 mismatches (seed " << g_seed << ")";
    }
  }
}

}  // namespace
}  // namespace vorlith::testing

int main(int argc, char** argv) {
  return vorlith::testing::CheckerMain(argc, argv, "evidence_checker", vorlith::testing::g_seed);
}
