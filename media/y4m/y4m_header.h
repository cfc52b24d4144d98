// The stream header of a YUV4MPEG2 file: the stream format its tags give,
// the line itself, and the limits that any such stream must keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "stream_format.h"

namespace vorlith::media {

// Streams larger than this are refused before any frame memory is sized.
inline constexpr std::int32_t kMaxY4mSide = 16384;
inline constexpr std::int64_t kMaxY4mLumaSamples = std::int64_t{8192} * 8192;

// A header or FRAME line longer than this (without its newline) is refused.
inline constexpr std::size_t kMaxY4mLineBytes = 4096;

struct Y4mHeader {
  StreamFormat format;
  // The header line, without its newline; written back unchanged so that
  // every tag, known or not to this code, survives a round trip.
  std::string line;
};

// Parses a header line (without its newline). `source` names the input in
// the message of the MediaError thrown for any fault. F0:0 and A0:0 say
// that the rate and the aspect are unknown; C420 and no C tag leave the
// chroma siting unstated, as I? and no I tag leave the field order.
Y4mHeader ParseY4mHeader(std::string_view line, std::string_view source);

// The header that `ffmpeg -f yuv4mpegpipe` writes for a stream of `format`:
// "YUV4MPEG2 W<w> H<h> F<n>:<d> I<p|t|b|m> A<n>:<d> C<siting>
// XYSCSS=<SITING>", then " XCOLORRANGE=LIMITED" or "=FULL" where the range
// is known. The rate and the aspect are reduced; an unknown aspect is A0:0,
// an unknown rate F25:1 (ffmpeg's default rate), an unstated field order
// Ip; chroma at the top left is C420paldv, on the left C420mpeg2, else
// C420jpeg.
Y4mHeader Y4mHeaderFor(const StreamFormat& format);

// The rate that header states: the format's, else 25:1, as ffmpeg's y4m
// output states where it knows none.
Ratio Y4mHeaderRate(const StreamFormat& format);

}  // namespace vorlith::media
