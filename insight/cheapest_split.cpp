#include "cheapest_split.h"

#include <algorithm>
#include <array>

#include "cadence_states.h"

namespace vorlith::insight {

using namespace cadence_state;
namespace {

constexpr std::int64_t kChangeCost = 20;

// Where each state of a frame goes at the next frame: it stays, or it
// changes to the one cheapest state, the same for all that change. Two bytes
// a frame, whatever the clip's length: a bit a state that stays, and above
// them the cheapest state.
class NextStates {
 public:
  void Set(int state, bool stay, int best) {
    bits_ =
        static_cast<std::uint16_t>((bits_ & kStays) | (stay ? 1 << state : 0) | best << kStates);
  }
  int After(int state) const { return (bits_ >> state & 1) != 0 ? state : bits_ >> kStates; }

 private:
  static constexpr unsigned kStays = (1u << kStates) - 1;
  std::uint16_t bits_ = 0;
};
static_assert(kStates + 4 <= 16 && kStates <= 16, "a bit a state and four for the cheapest");

// The still frames from `first` on.
std::size_t StillStretchEnd(const std::vector<FrameJudgement>& judgements, std::size_t first) {
  std::size_t end = first;
  while (end < judgements.size() && judgements[end].look == FrameLook::kStill) ++end;
  return end;
}

}  // namespace

std::vector<std::uint8_t> CheapestStates(const std::vector<FrameJudgement>& judgements) {
  const auto frames = static_cast<std::int64_t>(judgements.size());
  // Run from the last frame back: cost[s] is the cheapest explanation of the
  // frames from f on that starts in state s, and next[f] says the state that
  // frame f + 1 then takes. Preferring to stay on a tie puts every change as
  // late as it can go.
  std::vector<NextStates> next(static_cast<std::size_t>(frames));
  std::array<std::int64_t, kStates> cost{};
  for (int s = 0; s < kStates; ++s) cost[s] = FrameCost(s, frames - 1, judgements.back());
  for (std::int64_t f = frames - 2; f >= 0; --f) {
    const int best = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
    std::array<std::int64_t, kStates> here{};
    for (int s = 0; s < kStates; ++s) {
      const bool stay = cost[s] <= cost[best] + kChangeCost;
      next[static_cast<std::size_t>(f)].Set(s, stay, best);
      here[s] = FrameCost(s, f, judgements[static_cast<std::size_t>(f)]) +
                (stay ? cost[s] : cost[best] + kChangeCost);
    }
    cost = here;
  }
  std::vector<std::uint8_t> states(static_cast<std::size_t>(frames));
  int state = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  for (std::int64_t f = 0; f < frames; ++f) {
    states[static_cast<std::size_t>(f)] = static_cast<std::uint8_t>(state);
    if (f + 1 < frames) state = next[static_cast<std::size_t>(f)].After(state);
  }
  return states;
}

void MarkStillStretches(const std::vector<FrameJudgement>& judgements,
                        std::vector<std::uint8_t>& states) {
  const std::size_t frames = judgements.size();
  for (std::size_t first = 0; first < frames;) {
    const std::size_t end = StillStretchEnd(judgements, first);
    if (end == first) {
      ++first;
      continue;
    }
    // The clip's first and last frames have one side only, which then
    // agrees with itself.
    const int before = first > 0 ? states[first - 1] : end < frames ? states[end] : kStill;
    const int after = end < frames ? states[end] : before;
    const bool enclosed = before == after && before != kStill;
    const bool long_enough = static_cast<std::int64_t>(end - first) >= kLeastStillSegment ||
                             (first == 0 && end == frames);
    if (long_enough && !enclosed) {
      std::fill(states.begin() + static_cast<std::ptrdiff_t>(first),
                states.begin() + static_cast<std::ptrdiff_t>(end), kStill);
    }
    first = end;
  }
}

}  // namespace vorlith::insight
