// Speed and memory of the cadence split on a four-hour film's frames
// (400,000 at 29.97 a second): judged frames of 3:2 film, 2:3:3:2, woven
// video and progressive pictures in turn, split into segments. The back
// pointers of the split hold a bit a state and a byte a frame; the counters
// give them per frame, and the run's peak resident memory with them.
// `cadence_split_bench --benchmark_format=json`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cadence_segments.h"
#include "cadence_states.h"

namespace vorlith::bench {
namespace {

constexpr std::int64_t kFourHours = 400000;

insight::FrameJudgement Judged(char c) {
  using enum insight::FrameLook;
  switch (c) {
    case 'W':
      return {kCombed, false, true, insight::FieldLean::kTopFirst};
    case 'R':
      return {kCombed, true, true, insight::FieldLean::kTopFirst};
    case 'r':
      return {kClean, true, true};
    case 's':
      return {kStill, false, true};
    default:
      return {kClean, false, true};
  }
}

// Pieces of a thousand frames of each kind in turn.
std::vector<insight::FrameJudgement> FourHoursOfFrames() {
  const std::string pieces[] = {"RWrcc", "Rrccc", "WWWWW", "ccccc", "ccsss"};
  std::vector<insight::FrameJudgement> judged;
  judged.reserve(kFourHours);
  for (std::int64_t f = 0; f < kFourHours; ++f) {
    const std::string& piece = pieces[(f / 1000) % 5];
    judged.push_back(Judged(piece[static_cast<std::size_t>(f % 5)]));
  }
  return judged;
}

void BM_SplitFourHours(benchmark::State& state) {
  const std::vector<insight::FrameJudgement> judged = FourHoursOfFrames();
  insight::FrameRecords records;
  records.Extend(kFourHours);
  std::size_t segments = 0;
  for (auto _ : state) {
    segments = insight::SegmentCadence(judged, records).size();
    benchmark::DoNotOptimize(segments);
  }
  state.SetItemsProcessed(state.iterations() * kFourHours);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["states"] = insight::cadence_state::StateCount();
  state.counters["back_pointer_bytes_per_frame"] =
      (insight::cadence_state::StateCount() + 7) / 8 + 1;
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_SplitFourHours)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorlith::bench

BENCHMARK_MAIN();
