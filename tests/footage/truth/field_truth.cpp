#include "field_truth.h"

#include <charconv>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace vorlith::footage {
namespace {

constexpr int kCycle = 5;

int Modulo5(long long value) { return static_cast<int>(((value % kCycle) + kCycle) % kCycle); }

std::runtime_error FrameError(std::size_t frame, const std::string& problem) {
  return std::runtime_error("frame " + std::to_string(frame) + ": " + problem);
}

// The index of the part that holds `picture`, if any.
std::optional<std::size_t> PartOf(const std::vector<Part>& parts, int picture) {
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (picture >= parts[k].first_picture && picture < parts[k].first_picture + parts[k].pictures) {
      return k;
    }
  }
  return std::nullopt;
}

// What the frames of one part say of it as a whole.
struct PartCadence {
  FieldOrder field_order = FieldOrder::kNone;
  int woven_position = 0;  // telecine: the first of the two woven cadence positions
};

// The order in which a frame's two fields were taken, where they differ:
// the field of the smaller number came first.
FieldOrder OrderOf(int top, int bottom) {
  if (top == bottom) return FieldOrder::kNone;
  return top < bottom ? FieldOrder::kTop : FieldOrder::kBottom;
}

PartCadence CadenceOfPart(const std::vector<FrameFields>& frames,
                          const std::vector<std::size_t>& part_of_frame, std::size_t part,
                          const Part& declared) {
  PartCadence cadence;
  if (declared.kind == TruthKind::kProgressive || declared.kind == TruthKind::kStill)
    return cadence;
  const bool telecine = declared.kind == TruthKind::kTelecine;
  std::set<int> woven_positions;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (part_of_frame[i] != part) continue;
    const FrameFields& f = frames[i];
    const FieldOrder order = telecine ? OrderOf(f.top.cadence_input, f.bottom.cadence_input)
                                      : OrderOf(f.top.picture, f.bottom.picture);
    if (order == FieldOrder::kNone) continue;
    if (cadence.field_order != FieldOrder::kNone && order != cadence.field_order) {
      throw FrameError(i, "its fields' order is not the order of the frames before it");
    }
    cadence.field_order = order;
    woven_positions.insert(Modulo5(f.top.cadence_output));
  }
  if (cadence.field_order == FieldOrder::kNone) {
    throw std::runtime_error("the " + std::string(TruthKindName(declared.kind)) +
                             " part from picture " + std::to_string(declared.first_picture) +
                             " has no woven frame");
  }
  if (telecine) {
    bool found = false;
    for (int p = 0; p < kCycle && !found; ++p) {
      if (woven_positions == std::set<int>{p, (p + 1) % kCycle}) {
        cadence.woven_position = p;
        found = true;
      }
    }
    if (!found) {
      throw std::runtime_error("the telecine part from picture " +
                               std::to_string(declared.first_picture) +
                               " does not weave at two adjacent cadence positions");
    }
  }
  return cadence;
}

}  // namespace

std::vector<Part> ParseParts(std::string_view text) {
  std::vector<Part> parts;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const std::size_t colon = item.find(':');
    const std::size_t second = item.find(':', colon + 1);
    Part part;
    const std::string_view kind = item.substr(0, colon);
    if (kind == "soft") {
      part.soft_telecine = true;
    } else if (const auto named = TruthKindNamed(kind)) {
      part.kind = *named;
    } else {
      throw std::runtime_error("unknown kind in part " + std::string(item));
    }
    const std::string_view first = item.substr(colon + 1, second - colon - 1);
    const std::string_view count =
        second == std::string_view::npos ? std::string_view() : item.substr(second + 1);
    const auto parse = [&](std::string_view text, int& value) {
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (colon == std::string_view::npos || text.empty() || error != std::errc() ||
          end != text.data() + text.size() || value < 0) {
        throw std::runtime_error("part " + std::string(item) + " is not KIND:FIRST:COUNT");
      }
    };
    parse(first, part.first_picture);
    parse(count, part.pictures);
    parts.push_back(part);
  }
  if (parts.empty()) throw std::runtime_error("no parts");
  return parts;
}

std::vector<TruthRow> DeriveTruth(const std::vector<FrameFields>& frames,
                                  const std::vector<Part>& parts,
                                  const FieldsBarelyDiffer& barely_differ) {
  std::vector<std::size_t> part_of_frame(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameFields& f = frames[i];
    const auto top = PartOf(parts, f.top.picture);
    const auto bottom = PartOf(parts, f.bottom.picture);
    if (!top || !bottom) throw FrameError(i, "it shows a picture of no part");
    if (*top != *bottom) throw FrameError(i, "it weaves pictures of two parts");
    if (f.top.cadence_output != f.bottom.cadence_output) {
      throw FrameError(i, "its fields come from two frames of the cadence step");
    }
    const TruthKind kind = parts[*top].kind;
    if ((kind == TruthKind::kProgressive || kind == TruthKind::kStill) &&
        f.top.picture != f.bottom.picture) {
      throw FrameError(i, "a " + std::string(TruthKindName(kind)) + " frame weaves two pictures");
    }
    part_of_frame[i] = *top;
  }
  std::vector<PartCadence> cadences;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    cadences.push_back(CadenceOfPart(frames, part_of_frame, k, parts[k]));
  }

  std::vector<TruthRow> rows;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameFields& f = frames[i];
    const Part& part = parts[part_of_frame[i]];
    const PartCadence& cadence = cadences[part_of_frame[i]];
    TruthRow row;
    row.frame = static_cast<std::int64_t>(i);
    row.top_picture = f.top.picture;
    row.bottom_picture = f.bottom.picture;
    row.kind = part.kind;
    row.field_order = cadence.field_order;
    row.soft_telecine = part.soft_telecine;
    if (part.kind == TruthKind::kTelecine) {
      row.phase =
          Modulo5(cadence.woven_position + static_cast<long long>(i) - f.top.cadence_output);
    }
    if (i > 0) {
      const FrameFields& before = frames[i - 1];
      const auto field_still = [&](int was, int is, int parity) {
        return was == is || barely_differ(was, is, parity);
      };
      row.still = field_still(before.top.picture, f.top.picture, 0) &&
                  field_still(before.bottom.picture, f.bottom.picture, 1);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vorlith::footage
