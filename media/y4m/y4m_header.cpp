#include "y4m_header.h"

#include <array>
#include <climits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "media_error.h"
#include "y4m_text.h"

namespace vorlith::media {
namespace {

// The tags this reader interprets, each at most once (X may repeat); any
// other is carried through unread.
constexpr std::string_view kKnownTags = "WHFAIC";

// Every spelling of 4:2:0 in use; they differ only in where the chroma
// samples sit, which does not change the bytes of a frame.
struct ColourSpaceName {
  std::string_view name;
  ChromaSiting siting;
};
constexpr std::array<ColourSpaceName, 4> k420ColourSpaces = {{{"420jpeg", ChromaSiting::kCentre},
                                                              {"420mpeg2", ChromaSiting::kLeft},
                                                              {"420paldv", ChromaSiting::kTopLeft},
                                                              {"420", ChromaSiting::kUnstated}}};

// The X tag that says the samples' range, as ffmpeg writes and reads it.
constexpr std::string_view kColourRangeTag = "COLORRANGE=";

// The value of a plain decimal number, digits only: no sign, no space. A
// value past `limit` comes back as limit + 1 however long the number is, so
// nothing overflows; an empty text or any other character gives nullopt.
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t limit) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value <= limit) value = value * 10 + (c - '0');
  }
  return value > limit ? limit + 1 : value;
}

// "n:d" in lowest terms.
std::string RatioText(Ratio ratio) {
  const std::int32_t divisor = std::gcd(ratio.numerator, ratio.denominator);
  return std::to_string(ratio.numerator / divisor) + ":" +
         std::to_string(ratio.denominator / divisor);
}

char InterlacingLetter(FieldOrder order) {
  switch (order) {
    case FieldOrder::kTopFieldFirst:
      return 't';
    case FieldOrder::kBottomFieldFirst:
      return 'b';
    case FieldOrder::kMixed:
      return 'm';
    default:
      return 'p';
  }
}

std::string_view ColourSpaceTags(ChromaSiting siting) {
  if (siting == ChromaSiting::kTopLeft) return "C420paldv XYSCSS=420PALDV";
  if (siting == ChromaSiting::kLeft) return "C420mpeg2 XYSCSS=420MPEG2";
  return "C420jpeg XYSCSS=420JPEG";
}

class HeaderParser {
 public:
  HeaderParser(std::string_view line, std::string_view source) : source_(source) {
    header_.line = line;
  }

  Y4mHeader Parse() {
    std::string_view line = header_.line;
    if (line.size() < kY4mSignature.size() || !CanBeginLineWith(line, kY4mSignature)) {
      Fail(kNotY4mStream);
    }
    // A newline inside would end the line early when it is written back.
    if (line.find('\n') != std::string_view::npos) Fail("the header line holds a newline");
    if (line.back() == '\r') Fail("the header line " + std::string(kEndsInCarriageReturn));
    line.remove_prefix(kY4mSignature.size());
    while (!line.empty()) {
      const std::size_t space = line.find(' ');
      const std::string_view token = line.substr(0, space);
      line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
      if (!token.empty()) Take(token);
    }
    const StreamFormat& format = header_.format;
    if (format.width == 0) Fail("the header has no width (W tag)");
    if (format.height == 0) Fail("the header has no height (H tag)");
    if (std::int64_t{format.width} * format.height > kMaxY4mLumaSamples) {
      Fail("frame size " + std::to_string(format.width) + "x" + std::to_string(format.height) +
           " exceeds the limit of " + std::to_string(kMaxY4mLumaSamples) +
           " luma samples (8192x8192)");
    }
    return std::move(header_);
  }

 private:
  [[noreturn]] void Fail(std::string_view problem) const { throw MediaError(source_, problem); }

  void Take(std::string_view token) {
    const char tag = token[0];
    const std::string_view value = token.substr(1);
    // A second W, F or C would leave it unclear which one holds.
    if (kKnownTags.find(tag) != std::string_view::npos) {
      if (seen_tags_.find(tag) != std::string::npos) {
        Fail("header tag " + std::string(1, tag) + " appears twice");
      }
      seen_tags_ += tag;
    }
    StreamFormat& format = header_.format;
    switch (tag) {
      case 'W':
        format.width = Side(value, token, "width");
        break;
      case 'H':
        format.height = Side(value, token, "height");
        break;
      case 'F':
        // F0:0 is how writers say they do not know the rate.
        format.frame_rate = KnownRatio(value, token, "frame rate");
        break;
      case 'A':
        format.sample_aspect = KnownRatio(value, token, "pixel aspect");
        break;
      case 'I':
        format.field_order = Interlacing(value, token);
        break;
      case 'C':
        format.chroma_siting = ColourSpace(value, token);
        break;
      case 'X':
        if (value.substr(0, kColourRangeTag.size()) == kColourRangeTag) {
          format.colour_range = Range(value.substr(kColourRangeTag.size()));
        }
        break;
      default:
        // A tag of a later version of the format, or of one writer: it says
        // nothing that this reader needs, and it survives in `line`.
        break;
    }
  }

  std::int32_t Side(std::string_view value, std::string_view token, const std::string& name) {
    const std::optional<std::int64_t> side = ParseDecimal(value, kMaxY4mSide);
    if (!side || *side == 0) {
      Fail("malformed " + name + " " + QuoteForMessage(token) +
           ": expected a positive whole number");
    }
    if (*side > kMaxY4mSide) {
      Fail(name + " " + QuoteForMessage(value) + " exceeds the limit of " +
           std::to_string(kMaxY4mSide));
    }
    return static_cast<std::int32_t>(*side);
  }

  // The ratio of an F or A tag, none for 0:0, which says it is unknown.
  std::optional<Ratio> KnownRatio(std::string_view value, std::string_view token,
                                  const std::string& name) {
    const std::size_t colon = value.find(':');
    const std::optional<std::int64_t> numerator = ParseDecimal(value.substr(0, colon), INT32_MAX);
    const std::optional<std::int64_t> denominator =
        colon == std::string_view::npos ? std::nullopt
                                        : ParseDecimal(value.substr(colon + 1), INT32_MAX);
    const bool in_range =
        numerator && denominator && *numerator <= INT32_MAX && *denominator <= INT32_MAX;
    const bool known = in_range && *numerator > 0 && *denominator > 0;
    const bool unknown = in_range && *numerator == 0 && *denominator == 0;
    if (!known && !unknown) {
      Fail("malformed " + name + " " + QuoteForMessage(token) + ": expected " +
           std::string(1, token[0]) +
           "<n>:<d> with whole numbers from 1 to 2147483647, or 0:0 for unknown");
    }
    if (unknown) return std::nullopt;
    return Ratio{static_cast<std::int32_t>(*numerator), static_cast<std::int32_t>(*denominator)};
  }

  FieldOrder Interlacing(std::string_view value, std::string_view token) {
    if (value == "p") return FieldOrder::kProgressive;
    if (value == "t") return FieldOrder::kTopFieldFirst;
    if (value == "b") return FieldOrder::kBottomFieldFirst;
    if (value == "m") return FieldOrder::kMixed;
    // "I?" is how writers say they do not know.
    if (value == "?") return FieldOrder::kUnstated;
    Fail("malformed interlacing " + QuoteForMessage(token) + ": expected Ip, It, Ib, Im or I?");
  }

  ChromaSiting ColourSpace(std::string_view value, std::string_view token) {
    for (const ColourSpaceName& accepted : k420ColourSpaces) {
      if (value == accepted.name) return accepted.siting;
    }
    const std::string_view convert =
        "convert with: ffmpeg -i INPUT -pix_fmt yuv420p -f yuv4mpegpipe -";
    if (value.substr(0, 4) == "420p") {
      Fail("colour space " + QuoteForMessage(token) + " has " + std::string(value.substr(4)) +
           "-bit samples: 8-bit 4:2:0 is required (" + std::string(convert) + ")");
    }
    Fail("colour space " + QuoteForMessage(token) +
         " is not supported: 8-bit 4:2:0 is required (C420jpeg, C420mpeg2, C420paldv, C420 or no "
         "C tag; " +
         std::string(convert) + ")");
  }

  // Another value of XCOLORRANGE is a writer's own: it says nothing known.
  static ColourRange Range(std::string_view value) {
    if (value == "FULL") return ColourRange::kFull;
    if (value == "LIMITED") return ColourRange::kLimited;
    return ColourRange::kUnstated;
  }

  std::string_view source_;
  Y4mHeader header_;
  std::string seen_tags_;
};

}  // namespace

Y4mHeader ParseY4mHeader(std::string_view line, std::string_view source) {
  return HeaderParser(line, source).Parse();
}

Ratio Y4mHeaderRate(const StreamFormat& format) { return format.frame_rate.value_or(Ratio{25, 1}); }

Y4mHeader Y4mHeaderFor(const StreamFormat& format) {
  Y4mHeader header;
  header.format = format;
  std::string& line = header.line;
  line = std::string(kY4mSignature) + " W" + std::to_string(format.width) + " H" +
         std::to_string(format.height) + " F" + RatioText(Y4mHeaderRate(format)) + " I" +
         InterlacingLetter(format.field_order) + " A" +
         (format.sample_aspect ? RatioText(*format.sample_aspect) : "0:0") + " " +
         std::string(ColourSpaceTags(format.chroma_siting));
  if (format.colour_range == ColourRange::kLimited) line += " XCOLORRANGE=LIMITED";
  if (format.colour_range == ColourRange::kFull) line += " XCOLORRANGE=FULL";
  return header;
}

}  // namespace vorlith::media
