// Speed of every form of the field evidence on the common frame sizes,
// beside the dispatched combed block scan of the same frame and a copy of
// the frame's luma (what bringing a frame in costs at the least). Compare
// figures from one run only: `evidence_bench --benchmark_format=json`.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis.h"
#include "field_evidence.h"
#include "processor_features.h"

namespace vorlith::bench {
namespace {

struct Geometry {
  std::int32_t width;
  std::int32_t height;
};

// Two frames of noisy woven pictures, 64-byte aligned rows, so that the
// evidence finds motion, combing and field order in most blocks.
struct Frames {
  explicit Frames(Geometry g) : geometry(g), pitch((g.width + 63) & ~63) {
    std::mt19937 rng(1);
    for (auto& frame : planes) {
      frame.resize(static_cast<std::size_t>(pitch) * g.height + 64);
      for (std::uint8_t& sample : frame) sample = static_cast<std::uint8_t>(rng() % 200);
    }
  }
  const std::uint8_t* Rows(int n) const {
    const std::uint8_t* data = planes[n % 2].data();
    return data + (64 - reinterpret_cast<std::uintptr_t>(data) % 64) % 64;
  }
  insight::LumaRows Luma(int n) const { return {Rows(n), pitch, geometry.width, geometry.height}; }

  Geometry geometry;
  std::int32_t pitch;
  std::vector<std::uint8_t> planes[2];
};

std::string Name(const char* what, Geometry g) {
  return std::string(what) + "/" + std::to_string(g.width) + "x" + std::to_string(g.height);
}

void Register(Geometry g) {
  const platform::ProcessorFeatures features = platform::ReadProcessorFeatures();
  const insight::EvidenceFormList list = insight::EvidenceFormsFor({features.sse2, features.avx2});
  for (int f = 0; f < list.count; ++f) {
    const insight::EvidenceForm form = list.forms[f];
    benchmark::RegisterBenchmark(Name(form.name, g).c_str(), [form, g](benchmark::State& state) {
      const Frames frames(g);
      insight::FieldEvidenceMeter meter(form.measure);
      meter.Measure(frames.Luma(0));
      int n = 1;
      for (auto _ : state) benchmark::DoNotOptimize(meter.Measure(frames.Luma(n++)));
    });
  }
  benchmark::RegisterBenchmark(Name("scan", g).c_str(), [g](benchmark::State& state) {
    const Frames frames(g);
    int n = 0;
    for (auto _ : state) {
      const LumaPlane plane{frames.Rows(n++), nullptr, frames.pitch, g.width, g.height};
      benchmark::DoNotOptimize(ScanCombedBlocks(plane, false));
    }
  });
  benchmark::RegisterBenchmark(Name("luma copy", g).c_str(), [g](benchmark::State& state) {
    const Frames frames(g);
    std::vector<std::uint8_t> copy(frames.planes[0].size());
    int n = 0;
    for (auto _ : state) {
      std::memcpy(copy.data(), frames.Rows(n++), static_cast<std::size_t>(frames.pitch) * g.height);
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
  });
}

}  // namespace
}  // namespace vorlith::bench

int main(int argc, char** argv) {
  for (const vorlith::bench::Geometry g : {vorlith::bench::Geometry{720, 480}, {1920, 1080}}) {
    vorlith::bench::Register(g);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
