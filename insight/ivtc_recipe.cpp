#include "ivtc_recipe.h"

#include <numeric>

namespace vorlith::insight {
namespace {

constexpr int kCycle = 5;

FrameRate Scaled(FrameRate rate, std::int64_t numerator, std::int64_t denominator) {
  return {rate.numerator * numerator, rate.denominator * denominator};
}

FrameRate Lowest(FrameRate rate) {
  const std::int64_t divisor = std::gcd(rate.numerator, rate.denominator);
  return divisor > 1 ? FrameRate{rate.numerator / divisor, rate.denominator / divisor} : rate;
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

// The frames from 0 to `last` on cycle position `position`.
std::int64_t FramesOnPositionUpTo(std::int64_t last, int position) {
  return last < position ? 0 : (last - position) / kCycle + 1;
}

// fieldmatch puts each frame together from the fields that belong together;
// bwdif then deinterlaces the frames that fieldmatch still finds combed.
std::string MatchedFields(const CadenceSegment& segment) {
  const char* order = OrderName(segment.field_order);
  return std::string(",fieldmatch=order=") + order +
         ":combmatch=full,bwdif=mode=send_frame:parity=" + order + ":deint=interlaced";
}

// The frames a treatment gives spread evenly over the time the segment's
// frames took, from `carried` frames after the segment's times start (see
// WriteIvtcScript): concat, which ends a segment a mean step after its last
// frame, then ends it where its frames end. Nothing without the stream's
// rate: the frames then keep the times the filters gave them.
std::string Spread(const CadenceSegment& segment, const IvtcSettings& settings,
                   std::int64_t carried) {
  const std::int64_t frames = IvtcFrames(segment, settings.interlaced);
  if (!settings.stream_rate || frames == 0) return "";
  const FrameRate lowest = Lowest(*settings.stream_rate);
  return ",setpts='(" + std::to_string(carried) + "+N*" +
         std::to_string(segment.last - segment.first + 1) + "/" + std::to_string(frames) + ")*" +
         std::to_string(lowest.denominator) + "/" + std::to_string(lowest.numerator) + "/TB'";
}

// After field matching the first woven frame of each cycle repeats the
// film frame before it: that frame goes.
std::string RecoveredFilm(const CadenceSegment& segment) {
  const std::int64_t lag = (segment.first + kCycle - segment.woven_position) % kCycle;
  return MatchedFields(segment) + ",select='gt(mod(n+" + std::to_string(lag) + "," +
         std::to_string(kCycle) + "),0)'";
}

std::string Treatment(const CadenceSegment& segment, const IvtcSettings& settings,
                      std::int64_t carried) {
  switch (segment.kind) {
    case CadenceKind::kTelecine:
      return RecoveredFilm(segment) + Spread(segment, settings, carried);
    case CadenceKind::kInterlaced:
      if (settings.interlaced == InterlacedRate::kFrame) {
        return std::string(",bwdif=mode=send_frame:parity=") + OrderName(segment.field_order) +
               ":deint=all";
      }
      // bwdif times a frame's second field from the next frame, so the two
      // fields of a segment's only frame would share a time.
      return std::string(",bwdif=mode=send_field:parity=") + OrderName(segment.field_order) +
             ":deint=all" + Spread(segment, settings, carried);
    case CadenceKind::kMixed:
      return MatchedFields(segment);
    case CadenceKind::kProgressive:
    case CadenceKind::kStill:
      break;
  }
  return "";
}

}  // namespace

std::string FrameRateText(FrameRate rate) {
  const FrameRate lowest = Lowest(rate);
  return std::to_string(lowest.numerator) + "/" + std::to_string(lowest.denominator);
}

std::optional<FrameRate> IvtcRate(const CadenceSegment& segment, const IvtcSettings& settings) {
  if (!settings.stream_rate) return std::nullopt;
  const FrameRate rate = *settings.stream_rate;
  switch (segment.kind) {
    case CadenceKind::kTelecine:
      return Lowest(Scaled(rate, 4, 5));
    case CadenceKind::kInterlaced:
      return Lowest(settings.interlaced == InterlacedRate::kField ? Scaled(rate, 2, 1) : rate);
    case CadenceKind::kProgressive:
    case CadenceKind::kMixed:
    case CadenceKind::kStill:
      break;
  }
  return Lowest(rate);
}

std::int64_t IvtcFrames(const CadenceSegment& segment, InterlacedRate interlaced) {
  const std::int64_t frames = segment.last - segment.first + 1;
  switch (segment.kind) {
    case CadenceKind::kTelecine:
      return frames - FramesOnPositionUpTo(segment.last, segment.woven_position) +
             FramesOnPositionUpTo(segment.first - 1, segment.woven_position);
    case CadenceKind::kInterlaced:
      return interlaced == InterlacedRate::kField ? 2 * frames : frames;
    case CadenceKind::kProgressive:
    case CadenceKind::kMixed:
    case CadenceKind::kStill:
      break;
  }
  return frames;
}

void WriteIvtcScript(std::ostream& out, const std::vector<CadenceSegment>& segments,
                     const IvtcSettings& settings) {
  if (segments.empty()) {
    out << "[0:v]null[ivtc]\n";
    return;
  }
  out << "[0:v]split=" << segments.size();
  for (std::size_t k = 0; k < segments.size(); ++k) out << "[s" << k << ']';
  out << ";\n";
  // The frame the times of the next segment count from.
  std::int64_t times_from = segments.front().first;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const CadenceSegment& segment = segments[k];
    out << "[s" << k << "]trim=start_frame=" << times_from << ":end_frame=" << segment.last + 1
        << ",setpts=PTS-STARTPTS";
    const std::int64_t carried = segment.first - times_from;
    if (carried > 0) out << ",trim=start_frame=" << carried;
    out << Treatment(segment, settings, carried) << "[v" << k << "];\n";
    const std::int64_t frames = IvtcFrames(segment, settings.interlaced);
    if (frames >= 2) {
      times_from = segment.last + 1;
    } else if (frames == 1) {
      // concat ends this segment at its one frame's time.
      times_from = segment.first;
    }
  }
  for (std::size_t k = 0; k < segments.size(); ++k) out << "[v" << k << ']';
  out << "concat=n=" << segments.size() << ":v=1:a=0[ivtc]\n";
}

}  // namespace vorlith::insight
