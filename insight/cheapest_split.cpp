#include "cheapest_split.h"

#include <algorithm>

#include "cadence_states.h"

namespace vorlith::insight {

using namespace cadence_state;
namespace {

constexpr std::int64_t kChangeCost = 20;

// Where each state of a frame goes at the next frame: it stays, or it
// changes to the one cheapest state, the same for all that change. A row a
// frame, whatever the clip's length: a bit a state that stays, and a byte
// for the cheapest state.
class NextStates {
 public:
  NextStates(std::size_t frames, int states)
      : row_(static_cast<std::size_t>(states + 7) / 8 + 1), rows_(frames * row_) {}

  void Set(std::size_t frame, int state, bool stay, int best) {
    std::uint8_t* row = &rows_[frame * row_];
    if (stay) row[state / 8] = static_cast<std::uint8_t>(row[state / 8] | 1 << state % 8);
    row[row_ - 1] = static_cast<std::uint8_t>(best);
  }
  int After(std::size_t frame, int state) const {
    const std::uint8_t* row = &rows_[frame * row_];
    return (row[state / 8] >> state % 8 & 1) != 0 ? state : row[row_ - 1];
  }

 private:
  std::size_t row_;
  std::vector<std::uint8_t> rows_;
};

// The still frames from `first` on.
std::size_t StillStretchEnd(const std::vector<FrameJudgement>& judgements, std::size_t first) {
  std::size_t end = first;
  while (end < judgements.size() && judgements[end].look == FrameLook::kStill) ++end;
  return end;
}

// Which frames are still in a stretch of at least kLeastStillSegment.
std::vector<bool> FreezeFrames(const std::vector<FrameJudgement>& judgements) {
  std::vector<bool> freeze(judgements.size());
  for (std::size_t first = 0; first < judgements.size();) {
    const std::size_t end = StillStretchEnd(judgements, first);
    if (static_cast<std::int64_t>(end - first) >= kLeastStillSegment) {
      std::fill(freeze.begin() + static_cast<std::ptrdiff_t>(first),
                freeze.begin() + static_cast<std::ptrdiff_t>(end), true);
    }
    first = end > first ? end : first + 1;
  }
  return freeze;
}

}  // namespace

std::vector<std::uint8_t> CheapestStates(const std::vector<FrameJudgement>& judgements,
                                         FieldRate rate) {
  const auto frames = static_cast<std::int64_t>(judgements.size());
  const int states = StateCount();
  std::vector<std::int64_t> entry(static_cast<std::size_t>(states));
  std::vector<bool> offered(static_cast<std::size_t>(states));
  for (int s = 0; s < states; ++s) {
    entry[s] = EntryCost(s, rate);
    offered[s] = OfferedAt(s, rate);
  }
  // The state it is cheapest to begin in, its entry paid; progressive, the
  // first, is offered at every rate.
  std::vector<std::int64_t> cost(static_cast<std::size_t>(states));
  const auto cheapest_entry = [&] {
    int best = 0;
    for (int s = 1; s < states; ++s) {
      if (offered[s] && cost[s] + entry[s] < cost[best] + entry[best]) best = s;
    }
    return best;
  };
  // Run from the last frame back: cost[s] is the cheapest explanation of the
  // frames from f on that starts in state s, and next says the state that
  // frame f + 1 then takes. Preferring to stay on a tie puts every change as
  // late as it can go.
  NextStates next(judgements.size(), states);
  std::vector<std::int64_t> here(static_cast<std::size_t>(states));
  const std::vector<bool> freeze = FreezeFrames(judgements);
  for (int s = 0; s < states; ++s) {
    cost[s] = FrameCost(s, frames - 1, judgements.back(), freeze.back());
  }
  for (std::int64_t f = frames - 2; f >= 0; --f) {
    const int best = cheapest_entry();
    const std::int64_t change = cost[best] + entry[best] + kChangeCost;
    for (int s = 0; s < states; ++s) {
      const bool stay = cost[s] <= change;
      next.Set(static_cast<std::size_t>(f), s, stay, best);
      const auto i = static_cast<std::size_t>(f);
      here[s] = FrameCost(s, f, judgements[i], freeze[i]) + (stay ? cost[s] : change);
    }
    std::swap(cost, here);
  }
  std::vector<std::uint8_t> chosen(static_cast<std::size_t>(frames));
  int state = cheapest_entry();
  for (std::int64_t f = 0; f < frames; ++f) {
    chosen[static_cast<std::size_t>(f)] = static_cast<std::uint8_t>(state);
    if (f + 1 < frames) state = next.After(static_cast<std::size_t>(f), state);
  }
  return chosen;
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
    const int still = StillState();
    const int before = first > 0 ? states[first - 1] : end < frames ? states[end] : still;
    const int after = end < frames ? states[end] : before;
    const bool enclosed = before == after && before != still;
    const bool long_enough = static_cast<std::int64_t>(end - first) >= kLeastStillSegment ||
                             (first == 0 && end == frames);
    if (long_enough && !enclosed) {
      std::fill(states.begin() + static_cast<std::ptrdiff_t>(first),
                states.begin() + static_cast<std::ptrdiff_t>(end), still);
    }
    first = end;
  }
}

}  // namespace vorlith::insight
