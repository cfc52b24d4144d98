#include "plot_parts.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "plot_canvas.h"
#include "text_escapes.h"

namespace vorlith::insight::svg_plot {
namespace {

// The title runs from the plot's left edge to the page's right edge, in
// bold 15-pixel type. Its glyphs average under 0.7 of the type's size in
// DejaVu Sans Bold and Arial Bold, wide capitals and all.
constexpr std::size_t kTitleCharacters =
    static_cast<std::size_t>((kWidth - kLeft - 10) / (15 * 0.7));

// Code points of valid UTF-8: bytes that do not continue a sequence.
std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The byte offset of code point `n` of valid UTF-8 (its size past the last).
std::size_t OffsetOfCodePoint(std::string_view utf8, std::size_t n) {
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80 && n-- == 0) return at;
  }
  return utf8.size();
}

// A file name in at most `room` code points: a longer one keeps a quarter
// of them from its start and the rest from its end, where the file's own
// name is, around an ellipsis.
std::string ShortenedName(std::string_view name, std::size_t room) {
  const std::string valid = ValidUtf8(name);
  const std::size_t length = CodePoints(valid);
  if (length <= room) return valid;
  const std::size_t kept = room > 1 ? room - 1 : 0;
  const std::size_t head = kept / 4;
  const std::size_t tail = kept - head;
  return valid.substr(0, OffsetOfCodePoint(valid, head)) + "\xE2\x80\xA6" +  // U+2026, an ellipsis
         valid.substr(OffsetOfCodePoint(valid, length - tail));
}

}  // namespace

// The input's name is shortened where the whole title would run past the
// page.
void DrawTitle(Canvas& canvas) {
  const std::string lead = "Combed blocks per reported frame: ";
  const std::string counts =
      " (" + std::to_string(canvas.stats().frames) + " frames, " +
      std::to_string(canvas.stats().tally.Reported(canvas.stats().frames).total) + " reported)";
  const std::size_t room =
      kTitleCharacters - std::min(kTitleCharacters - 1, lead.size() + counts.size());
  canvas.Text(kLeft, 24, lead + ShortenedName(canvas.stats().input, room) + counts, "start",
              " font-size=\"15\" font-weight=\"bold\"");
}

void DrawLegend(Canvas& canvas) {
  double x = kLeft;
  canvas.Text(x, 52, "cycle position:");
  x += 95;
  for (int p = 0; p < 5; ++p) {
    canvas.Rect(x, 42, 12, 12, kPositionColours[p]);
    canvas.Text(x + 16, 52, std::to_string(p));
    x += 34;
  }
  x += 20;
  canvas.Text(x, 52, "segments:");
  x += 70;
  for (const CadenceKind kind :
       {CadenceKind::kTelecine, CadenceKind::kInterlaced, CadenceKind::kProgressive,
        CadenceKind::kStill, CadenceKind::kMixed}) {
    canvas.Rect(x, 42, 12, 12, BandColour(kind));
    canvas.out() << "<rect x=\"" << Number(x)
                 << "\" y=\"42\" width=\"12\" height=\"12\" fill=\"none\" "
                 << "stroke=\"#888\"/>\n";
    const std::string_view name = CadenceKindName(kind);
    canvas.Text(x + 16, 52, std::string(name));
    x += 26 + 7.0 * static_cast<double>(name.size());
  }
}

}  // namespace vorlith::insight::svg_plot
