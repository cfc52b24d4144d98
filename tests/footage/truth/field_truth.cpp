/*
 * Derives each frame's truth from the picture and cadence numbers that its fields carry and from
 * the case's parts. ParseParts reads the parts text. DeriveTruth then assigns every frame to a
 * part and works out, once per part, the field order and, for telecine and hybrid parts, the film
 * placement and 3:2 woven position, with FilmLayoutOf. Last it writes one row per frame, moving
 * the film by the frames cut or joined in front of that frame and marking the frame still or not
 * against the frame before. Any numbers that contradict the parts throw std::runtime_error naming
 * the frame or the part.
 */
#include "field_truth.h"

#include <charconv>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "film_layout.h"

namespace vorlith::footage {
namespace {

constexpr int kCycle = 5;

// Keeps the remainder in 0..4 for negative values too: -3 gives 2, and 7 gives 2.
int Modulo5(long long value) { return static_cast<int>(((value % kCycle) + kCycle) % kCycle); }

std::runtime_error FrameError(std::size_t frame, const std::string& problem) {
  return std::runtime_error("frame " + std::to_string(frame) + ": " + problem);
}

// The index of the part that holds `picture`, if any.
std::optional<std::size_t> PartOf(const std::vector<Part>& parts, int picture) {
  // A part covers [first_picture, first_picture + pictures). Where parts overlap, the first in the
  // list wins.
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
  // Film: its layout over the cadence step's output fields (field g of
  // that output is its frame g / 2's first field, in the part's order,
  // where g is even), and for 3:2 the first of its two woven positions.
  std::optional<insight::FilmPlacement> film;
  // The loop at the end of CadenceOfPart sets this to the last p in 0..4 at which both p and p+1
  // weave two pictures. It stays 0 for a part without film or when no p qualifies.
  int woven_position = 0;
};

// The order in which a frame's two fields were taken, where they differ:
// the field of the smaller number came first.
FieldOrder OrderOf(int top, int bottom) {
  // Equal numbers mean the frame shows one picture and says nothing of order. For example, top 7
  // and bottom 8 give kTop.
  if (top == bottom) return FieldOrder::kNone;
  return top < bottom ? FieldOrder::kTop : FieldOrder::kBottom;
}

// For these kinds the order is read from the cadence input numbers; for the other kinds it is read
// from the picture numbers.
bool TakenFromCadenceFrames(TruthKind kind) {
  return kind == TruthKind::kTelecine || kind == TruthKind::kHybrid || kind == TruthKind::kBlended;
}

std::string PartName(const Part& part) {
  return "the " + std::string(TruthKindName(part.kind)) + " part from picture " +
         std::to_string(part.first_picture);
}

PartCadence CadenceOfPart(const std::vector<FrameFields>& frames,
                          const std::vector<std::size_t>& part_of_frame, std::size_t part,
                          const Part& declared) {
  PartCadence cadence;
  // Progressive and still parts have neither order nor film, so they keep kNone.
  if (declared.kind == TruthKind::kProgressive || declared.kind == TruthKind::kStill)
    return cadence;
  const bool by_cadence = TakenFromCadenceFrames(declared.kind);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (part_of_frame[i] != part) continue;
    const FrameFields& f = frames[i];
    const FieldOrder order = by_cadence ? OrderOf(f.top.cadence_input, f.bottom.cadence_input)
                                        : OrderOf(f.top.picture, f.bottom.picture);
    // Frames whose two numbers are equal give no order. Every other frame of the part must give
    // the same order as the first frame that gave one.
    if (order == FieldOrder::kNone) continue;
    if (cadence.field_order != FieldOrder::kNone && order != cadence.field_order) {
      throw FrameError(i, "its fields' order is not the order of the frames before it");
    }
    cadence.field_order = order;
  }
  if (cadence.field_order == FieldOrder::kNone) {
    throw std::runtime_error(PartName(declared) + " has no woven frame");
  }
  if (declared.kind != TruthKind::kTelecine && declared.kind != TruthKind::kHybrid) return cadence;

  // Field 2g is the first field, in the part's order, of cadence output frame g, and field 2g+1 is
  // its second. Output frames that are missing leave gaps in the keys, and Fits restarts its run
  // at each gap. An output frame seen twice writes the same keys again.
  std::map<std::int64_t, int> input_of_field;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (part_of_frame[i] != part) continue;
    const FrameFields& f = frames[i];
    const bool top_first = cadence.field_order == FieldOrder::kTop;
    // Only the top field's cadence_output is used, because PartsOfFrames has already required both
    // fields to share it.
    input_of_field[2LL * f.top.cadence_output] = (top_first ? f.top : f.bottom).cadence_input;
    input_of_field[2LL * f.top.cadence_output + 1] = (top_first ? f.bottom : f.top).cadence_input;
  }
  try {
    cadence.film = FilmLayoutOf(input_of_field);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(PartName(declared) + ": " + error.what());
  }
  for (int p = 0; p < kCycle; ++p) {
    if (insight::WeavesTwoPictures(*cadence.film, p) &&
        insight::WeavesTwoPictures(*cadence.film, p + 1)) {
      cadence.woven_position = p;
    }
  }
  return cadence;
}

// The part of each frame: that of its pictures, or for a frame of two
// blends, that of the frame before (the first blended part for the first).
std::vector<std::size_t> PartsOfFrames(const std::vector<FrameFields>& frames,
                                       const std::vector<Part>& parts) {
  std::vector<std::size_t> part_of_frame(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameFields& f = frames[i];
    const bool top_blended = f.top.picture == kBlendedPicture;
    const bool bottom_blended = f.bottom.picture == kBlendedPicture;
    // A blended field has no part of its own. It takes the other field's part; failing that, the
    // previous frame's part; and for frame 0, the first blended part in the list, where the loop
    // stops once part is set.
    const std::optional<std::size_t> top =
        top_blended ? std::nullopt : PartOf(parts, f.top.picture);
    const std::optional<std::size_t> bottom =
        bottom_blended ? std::nullopt : PartOf(parts, f.bottom.picture);
    if ((!top_blended && !top) || (!bottom_blended && !bottom))
      throw FrameError(i, "it shows a picture of no part");
    if (top && bottom && *top != *bottom) throw FrameError(i, "it weaves pictures of two parts");
    std::optional<std::size_t> part = top ? top : bottom;
    if (!part && i > 0) part = part_of_frame[i - 1];
    for (std::size_t k = 0; !part && k < parts.size(); ++k) {
      if (parts[k].kind == TruthKind::kBlended) part = k;
    }
    // A frame can reach this point without a part only when both fields are blends and no blended
    // part exists. This throw therefore guarantees that part has a value at the kind lookup below.
    if ((top_blended || bottom_blended) && (!part || parts[*part].kind != TruthKind::kBlended)) {
      throw FrameError(i, "it shows a blend outside a blended part");
    }
    if (f.top.cadence_output != f.bottom.cadence_output) {
      throw FrameError(i, "its fields come from two frames of the cadence step");
    }
    const TruthKind kind = parts[*part].kind;
    if ((kind == TruthKind::kProgressive || kind == TruthKind::kStill) &&
        f.top.picture != f.bottom.picture) {
      throw FrameError(i, "a " + std::string(TruthKindName(kind)) + " frame weaves two pictures");
    }
    part_of_frame[i] = *part;
  }
  return part_of_frame;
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
    // "soft" sets only soft_telecine, and the kind stays progressive. For example,
    // "telecine:0:240,hybrid:240:100:0.25" gives two parts, the second with a video share of 0.25.
    if (kind == "soft") {
      part.soft_telecine = true;
    } else if (const auto named = TruthKindNamed(kind)) {
      part.kind = *named;
    } else {
      throw std::runtime_error("unknown kind in part " + std::string(item));
    }
    const std::string_view first = item.substr(colon + 1, second - colon - 1);
    const std::size_t third =
        second == std::string_view::npos ? second : item.find(':', second + 1);
    const std::string_view count = second == std::string_view::npos
                                       ? std::string_view()
                                       : item.substr(second + 1, third - second - 1);
    // Rejects an item with no colon, an empty or negative number, or trailing characters. A
    // missing second colon leaves count empty, so that item also throws here.
    const auto parse = [&](std::string_view text, int& value) {
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (colon == std::string_view::npos || text.empty() || error != std::errc() ||
          end != text.data() + text.size() || value < 0) {
        throw std::runtime_error("part " + std::string(item) + " is not KIND:FIRST:COUNT");
      }
    };
    parse(first, part.first_picture);
    parse(count, part.pictures);
    // A fourth field is required for a hybrid part and refused for every other kind.
    if ((part.kind == TruthKind::kHybrid) != (third != std::string_view::npos)) {
      throw std::runtime_error("part " + std::string(item) +
                               " is not KIND:FIRST:COUNT, or hybrid:FIRST:COUNT:VIDEO-SHARE");
    }
    if (third != std::string_view::npos) {
      const std::string_view share = item.substr(third + 1);
      double value = 0;
      const auto [end, error] = std::from_chars(share.data(), share.data() + share.size(), value);
      // The share must lie strictly between 0 and 1. The negated comparisons also reject NaN.
      if (error != std::errc() || end != share.data() + share.size() || !(value > 0) ||
          !(value < 1)) {
        throw std::runtime_error("part " + std::string(item) +
                                 ": the video share must be in (0, 1)");
      }
      part.video_share = value;
    }
    parts.push_back(part);
  }
  // Empty text gives no parts and throws.
  if (parts.empty()) throw std::runtime_error("no parts");
  return parts;
}

std::vector<TruthRow> DeriveTruth(const std::vector<FrameFields>& frames,
                                  const std::vector<Part>& parts,
                                  const FieldsBarelyDiffer& barely_differ) {
  const std::vector<std::size_t> part_of_frame = PartsOfFrames(frames, parts);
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
    if (cadence.film) {
      // The frames cut or joined in front of this one since the cadence
      // step move the film by two fields each.
      const insight::FilmPattern& pattern =
          insight::FilmPatterns()[static_cast<std::size_t>(cadence.film->pattern)];
      const std::int64_t cycle = insight::CycleFields(pattern);
      // Each cadence output frame cut in front of frame i adds two fields to moved, and each frame
      // joined subtracts two. For example, frame 8 from output 10 gives moved 4, and an offset of
      // 3 in a cycle of 10 fields becomes 7. The double modulo keeps negative sums in 0..cycle-1.
      const std::int64_t moved = 2 * (f.top.cadence_output - static_cast<std::int64_t>(i));
      row.pattern = std::string(pattern.text);
      row.film_offset = ((cadence.film->offset + moved) % cycle + cycle) % cycle;
      if (row.pattern == "3:2") {
        // The phase moves the same way, counted in frames. For example, woven position 2 at frame
        // 8 from output 10 gives Modulo5(0) = 0.
        row.phase =
            Modulo5(cadence.woven_position + static_cast<long long>(i) - f.top.cadence_output);
      }
    }
    if (part.kind == TruthKind::kHybrid) row.video_share = part.video_share;
    const bool blended = f.top.picture == kBlendedPicture || f.bottom.picture == kBlendedPicture;
    // Frame 0 and any frame with a blended field keep TruthRow's default still.
    if (i > 0 && !blended) {
      const FrameFields& before = frames[i - 1];
      const auto field_still = [&](int was, int is, int parity) {
        // A field counts as still when it shows the same picture as in the frame before, or when
        // barely_differ says it barely changed. After a blended field, only the same picture
        // counts.
        return was == is || (was != kBlendedPicture && barely_differ(was, is, parity));
      };
      row.still = field_still(before.top.picture, f.top.picture, 0) &&
                  field_still(before.bottom.picture, f.bottom.picture, 1);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vorlith::footage
