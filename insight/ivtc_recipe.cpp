#include "ivtc_recipe.h"

#include <cstddef>
#include <numeric>
#include <sstream>
#include <utility>

namespace vorlith::insight {
namespace {

// The time base of the result: 1001/24000 s (a film frame of NTSC) is 5005
// ticks, 1001/30000 s 4004, 1001/60000 s 2002, 1/25 s 4800, 1/50 s 2400.
constexpr int kTicksPerSecond = 120000;

// Every branch of the chain gets at least every kTick-th frame.
constexpr int kTick = 8;

// Field orders in the order the script treats them.
constexpr FieldOrder kOrders[] = {FieldOrder::kTopFirst, FieldOrder::kBottomFirst,
                                  FieldOrder::kUnknown};

// The parts written one after the other.
template <typename... Parts>
std::string Text(const Parts&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  return text.str();
}

FrameRate Scaled(FrameRate rate, std::int64_t numerator, std::int64_t denominator) {
  return {rate.numerator * numerator, rate.denominator * denominator};
}

FrameRate Lowest(FrameRate rate) {
  const std::int64_t divisor = std::gcd(rate.numerator, rate.denominator);
  return divisor > 1 ? FrameRate{rate.numerator / divisor, rate.denominator / divisor} : rate;
}

bool Faster(FrameRate a, FrameRate b) {
  return a.numerator * b.denominator > b.numerator * a.denominator;
}

// ffmpeg's name of a field order; "auto" takes it from the frames' flags.
const char* OrderName(FieldOrder order) {
  switch (order) {
    case FieldOrder::kTopFirst:
      return "tff";
    case FieldOrder::kBottomFirst:
      return "bff";
    case FieldOrder::kUnknown:
      break;
  }
  return "auto";
}

const FilmPattern& PatternOf(const FilmPlacement& film) {
  return FilmPatterns()[static_cast<std::size_t>(film.pattern)];
}

// The frames before `frame` (from the clip's first) that `film` keeps: a
// cycle's share for each whole cycle, and those of the cycle it ends in.
std::int64_t FilmFramesKeptBefore(const FilmPlacement& film, std::int64_t frame) {
  const std::int64_t cycle = CycleFrames(PatternOf(film));
  std::int64_t in_cycle = 0;
  std::int64_t in_part = 0;
  for (std::int64_t position = 0; position < cycle; ++position) {
    const bool kept = KeepsFilmFrame(film, position);
    in_cycle += kept;
    if (position < frame % cycle) in_part += kept;
  }
  return frame / cycle * in_cycle + in_part;
}

// An expression of the frame number n that is 1 for the frames `film`
// keeps, as its cycle's positions: "1" where it drops none.
std::string FilmFramesKeptExpression(const FilmPlacement& film) {
  const std::int64_t cycle = CycleFrames(PatternOf(film));
  std::string dropped;
  for (std::int64_t position = 0; position < cycle; ++position) {
    if (KeepsFilmFrame(film, position)) continue;
    dropped += Text(dropped.empty() ? "" : "+", "eq(mod(n,", cycle, "),", position, ")");
  }
  return dropped.empty() ? "1" : Text("not(", dropped, ")");
}

std::int64_t Length(const CadenceSegment& segment) { return segment.last - segment.first + 1; }

// IvtcRate and IvtcFrames of a segment whose film, where it is telecine, is
// `film`.
std::optional<FrameRate> SegmentRate(const CadenceSegment& segment, const FilmPlacement& film,
                                     const IvtcSettings& settings) {
  if (!settings.stream_rate) return std::nullopt;
  const FrameRate rate = *settings.stream_rate;
  switch (segment.kind) {
    case CadenceKind::kTelecine:
      return FilmRate(film, rate);
    case CadenceKind::kInterlaced:
      return Lowest(settings.interlaced == InterlacedRate::kField ? Scaled(rate, 2, 1) : rate);
    case CadenceKind::kProgressive:
    case CadenceKind::kMixed:
    case CadenceKind::kStill:
      break;
  }
  return Lowest(rate);
}

std::int64_t SegmentFrames(const CadenceSegment& segment, const FilmPlacement& film,
                           InterlacedRate interlaced) {
  switch (segment.kind) {
    case CadenceKind::kTelecine:
      return FilmFramesKept(film, segment.first, segment.last);
    case CadenceKind::kInterlaced:
      return interlaced == InterlacedRate::kField ? 2 * Length(segment) : Length(segment);
    case CadenceKind::kProgressive:
    case CadenceKind::kMixed:
    case CadenceKind::kStill:
      break;
  }
  return Length(segment);
}

// Telecine and mixed segments have their fields matched.
bool Matched(const CadenceSegment& segment) {
  return segment.kind == CadenceKind::kTelecine || segment.kind == CadenceKind::kMixed;
}

bool Interlaced(const CadenceSegment& segment) { return segment.kind == CadenceKind::kInterlaced; }

// Frames first to last of the stream at some step of the chain, and what an
// expression gives there.
struct Piece {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::string value;
};

// Adds a piece, joined to the one before where it goes on with its value.
void AddPiece(std::vector<Piece>& pieces, Piece piece) {
  if (!pieces.empty() && pieces.back().last + 1 == piece.first &&
      pieces.back().value == piece.value) {
    pieces.back().last = piece.last;
  } else {
    pieces.push_back(std::move(piece));
  }
}

// An expression of `var` that gives each piece's value where `var` lies in
// it and `otherwise` elsewhere: a balanced tree of comparisons, so that a
// frame costs the logarithm of the pieces, however many segments there are.
std::string Piecewise(const std::string& var, const std::vector<Piece>& pieces, std::size_t begin,
                      std::size_t end, const std::string& otherwise) {
  if (end - begin == 1) {
    const Piece& piece = pieces[begin];
    return Text("if(between(", var, ",", piece.first, ",", piece.last, "),", piece.value, ",",
                otherwise, ")");
  }
  const std::size_t middle = begin + (end - begin) / 2;
  return Text("if(lt(", var, ",", pieces[middle].first, "),",
              Piecewise(var, pieces, begin, middle, otherwise), ",",
              Piecewise(var, pieces, middle, end, otherwise), ")");
}

std::string Piecewise(const std::string& var, const std::vector<Piece>& pieces,
                      const std::string& otherwise) {
  return pieces.empty() ? otherwise : Piecewise(var, pieces, 0, pieces.size(), otherwise);
}

// The time of output frame N, in the input's frames, of `segment`, whose
// `count` frames begin at output frame `at`.
std::string SpreadTime(const CadenceSegment& segment, std::int64_t at, std::int64_t count) {
  return Text("(", segment.first, "+(N-", at, ")*", Length(segment), "/", count, ")");
}

// The chain the script passes the frames through, and where each segment's
// frames are at its current step: their first position and count there.
class Chain {
 public:
  Chain(const std::vector<CadenceSegment>& segments, const IvtcSettings& settings)
      : segments_(segments), settings_(settings) {
    for (const CadenceSegment& segment : segments) {
      counts_.push_back(Length(segment));
      films_.push_back(segment.kind == CadenceKind::kTelecine ? FilmOf(segment) : FilmPlacement{});
    }
  }

  // Matches the fields of telecine and mixed segments, each at its order.
  // fieldmatch has no switch, and costs several times the decoding of a
  // frame, so each order's fieldmatch gets the frames of its segments alone
  // (its branch), the others pass by it, and interleave, which orders the
  // branches' frames by time, joins them again. interleave waits for a
  // frame of every branch, so every branch also gets every kTick-th frame:
  // no branch goes without frames for long, and the frames the others hold
  // meanwhile are few. Of such a frame's copies, which interleave gives in
  // the order of the branches (their times are equal), select keeps its own
  // branch's. fieldmatch gets the copies of other segments' frames flat, so
  // that it says nothing of the combing of video it does not match.
  // fieldmatch tells the fields apart by their luma alone (its chroma adds
  // a fifth to the run and changes no match of the footage cases), and
  // weighs combing only at a scene change, where an edit inside a segment
  // leaves no field that matches by difference.
  void MatchFields(std::ostream& heads, const std::string& input) {
    std::vector<FieldOrder> orders;
    for (const FieldOrder order : kOrders) {
      if (Any([&](const CadenceSegment& s) { return Matched(s) && s.field_order == order; })) {
        orders.push_back(order);
      }
    }
    if (orders.empty()) {
      input_ = input;
      return;
    }
    std::vector<Piece> homes;
    for (const CadenceSegment& segment : segments_) {
      for (std::size_t k = 0; k < orders.size(); ++k) {
        if (Matched(segment) && orders[k] == segment.field_order) {
          AddPiece(homes, {segment.first, segment.last, std::to_string(k + 1)});
        }
      }
    }
    const std::size_t branches = orders.size() + 1;
    const std::string tick = Text("not(mod(n,", kTick, "))");
    heads << input << "split=" << branches;
    for (std::size_t b = 0; b < branches; ++b) heads << "[branch" << b << ']';
    heads << ";\n";
    input_.clear();
    for (std::size_t b = 0; b < branches; ++b) {
      const std::string home = Text("eq(", Piecewise("n", homes, "0"), ",", b, ")");
      heads << "[branch" << b << ']';
      if (b > 0) heads << "lutyuv=y=16:u=128:v=128:enable='" << tick << "*not(" << home << ")',\n";
      heads << "select='max(" << home << "," << tick << ")'";
      if (b > 0)
        heads << ",\nfieldmatch=order=" << OrderName(orders[b - 1]) << ":combmatch=sc:mchroma=0";
      heads << "[joined" << b << "];\n";
      input_ += Text("[joined", b, "]");
    }
    // Position n of the joined stream: the copies of tick frame 8q at
    // (8+K)q to (8+K)q+K for K fieldmatch branches, frame 8q+r (r > 0) at
    // (8+K)q+K+r.
    const std::string period = std::to_string(kTick + orders.size());
    const std::string last_copy = std::to_string(orders.size());
    Add(Text("interleave=nb_inputs=", branches));
    Add(Text("select='st(0,mod(n,", period, "));st(1,", kTick, "*floor(n/", period, ")+max(ld(0)-",
             last_copy, ",0));if(lte(ld(0),", last_copy, "),eq(ld(0),",
             Piecewise("ld(1)", homes, "0"), "),1)'"));
  }

  // bwdif on the frames of the segments `on` picks, at each field order
  // among them; what the frames of each such segment become (twice as many
  // for `fields`).
  template <typename Pick>
  void Deinterlace(const std::string& options, bool fields, Pick on) {
    for (const FieldOrder order : kOrders) {
      const auto at_order = [&](const CadenceSegment& s) {
        return on(s) && s.field_order == order;
      };
      if (!Any(at_order)) continue;
      std::vector<Piece> enabled;
      std::int64_t at = 0;
      for (std::size_t s = 0; s < segments_.size(); ++s) {
        // bwdif holds a frame back for the one after it, and treats it as
        // its switch stands when that one comes in.
        if (at_order(segments_[s]) && counts_[s] > 0)
          AddPiece(enabled, {at + 1, at + counts_[s], "1"});
        at += counts_[s];
      }
      Add(Text("bwdif=mode=", fields ? "send_field" : "send_frame", ":parity=", OrderName(order),
               ":", options, ":enable='", Piecewise("n", enabled, "0"), "'"));
      if (!fields) continue;
      for (std::size_t s = 0; s < segments_.size(); ++s) {
        if (at_order(segments_[s])) counts_[s] *= 2;
      }
    }
  }

  // Drops the frames of each telecine segment that after field matching
  // repeat the picture of the frame before them, as its film's pattern
  // says. Frames are still numbered as in the input here.
  void DropRepeats() {
    std::vector<Piece> kept;
    for (std::size_t s = 0; s < segments_.size(); ++s) {
      const CadenceSegment& segment = segments_[s];
      if (segment.kind != CadenceKind::kTelecine) continue;
      const std::string keeps = FilmFramesKeptExpression(films_[s]);
      if (keeps != "1") AddPiece(kept, {segment.first, segment.last, keeps});
      counts_[s] = SegmentFrames(segment, films_[s], settings_.interlaced);
    }
    if (!kept.empty()) Add(Text("select='", Piecewise("n", kept, "1"), "'"));
  }

  // Sets every frame's time from the frame its segment begins on in the
  // input, the segment's frames spread evenly over the time they took, so
  // that nothing carries over from one segment to the next, in a time base
  // that holds the steps of film frames, frames and fields exactly. Before
  // that the stream is stamped with the highest rate of the result, which
  // the encoder and the container declare: fps changes nothing of frames
  // numbered one to a tick of that rate.
  void Time() {
    if (!settings_.stream_rate) return;
    const FrameRate input = Lowest(*settings_.stream_rate);
    std::optional<FrameRate> highest;
    std::vector<Piece> times;
    std::int64_t at = 0;
    for (std::size_t s = 0; s < segments_.size(); ++s) {
      const CadenceSegment& segment = segments_[s];
      if (counts_[s] == 0) continue;
      const FrameRate rate = *SegmentRate(segment, films_[s], settings_);
      if (!highest || Faster(rate, *highest)) highest = rate;
      times.push_back({at, at + counts_[s] - 1, SpreadTime(segment, at, counts_[s])});
      at += counts_[s];
    }
    if (!highest) return;
    Add(Text("settb=", highest->denominator, "/", highest->numerator));
    Add("setpts=N");
    Add(Text("fps=", FrameRateText(*highest)));
    Add(Text("settb=1/", kTicksPerSecond));
    Add(Text("setpts='round(", Piecewise("N", times, "N"), "*", input.denominator, "/",
             input.numerator, "/TB)'"));
  }

  void Write(std::ostream& out) const {
    out << input_;
    if (filters_.empty()) out << "null";
    for (std::size_t k = 0; k < filters_.size(); ++k) out << (k > 0 ? ",\n" : "") << filters_[k];
    out << "[ivtc]\n";
  }

 private:
  template <typename Pick>
  bool Any(Pick pick) const {
    for (const CadenceSegment& segment : segments_) {
      if (pick(segment)) return true;
    }
    return false;
  }

  void Add(std::string filter) { filters_.push_back(std::move(filter)); }

  const std::vector<CadenceSegment>& segments_;
  const IvtcSettings& settings_;
  std::vector<FilmPlacement> films_;  // of the telecine segments
  std::vector<std::int64_t> counts_;
  std::string input_;
  std::vector<std::string> filters_;
};

}  // namespace

std::string FrameRateText(FrameRate rate) {
  const FrameRate lowest = Lowest(rate);
  return std::to_string(lowest.numerator) + "/" + std::to_string(lowest.denominator);
}

bool KeepsFilmFrame(const FilmPlacement& film, std::int64_t frame) {
  return PictureOfField(film, 2 * frame) != PictureOfField(film, 2 * frame - 2);
}

std::int64_t FilmFramesKept(const FilmPlacement& film, std::int64_t first, std::int64_t last) {
  return FilmFramesKeptBefore(film, last + 1) - FilmFramesKeptBefore(film, first);
}

FrameRate FilmRate(const FilmPlacement& film, FrameRate stream) {
  const std::int64_t cycle = CycleFields(PatternOf(film));
  const std::int64_t pictures = PictureOfField(film, cycle) - PictureOfField(film, 0);
  return Lowest(Scaled(stream, pictures, cycle / 2));
}

std::optional<FrameRate> IvtcRate(const CadenceSegment& segment, const IvtcSettings& settings) {
  return SegmentRate(segment, FilmOf(segment), settings);
}

std::int64_t IvtcFrames(const CadenceSegment& segment, InterlacedRate interlaced) {
  return SegmentFrames(segment, FilmOf(segment), interlaced);
}

// The frame-for-frame steps come first, while a frame's number is still its
// number in the input; then the drops and the doubling, which move the
// frames after them.
void WriteIvtcScript(std::ostream& out, const std::vector<CadenceSegment>& segments,
                     const IvtcSettings& settings) {
  const std::string input =
      settings.stream_index ? Text("[0:", *settings.stream_index, "]") : "[0:v]";
  Chain chain(segments, settings);
  chain.MatchFields(out, input);
  chain.Deinterlace("deint=interlaced", false, Matched);
  const bool fields = settings.interlaced == InterlacedRate::kField;
  if (!fields) chain.Deinterlace("deint=all", false, Interlaced);
  chain.DropRepeats();
  if (fields) chain.Deinterlace("deint=all", true, Interlaced);
  chain.Time();
  chain.Write(out);
}

}  // namespace vorlith::insight
