// The SVG plot: a real renderer reads it, hostile names stay text, and a
// long clip is drawn in a bounded number of columns that keep each
// position's peak.
#include "svg_plot.h"
#include "film_segments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"
#include "text_escapes.h"

namespace vorlith::insight {
namespace {

using testing::ThreeTwoAt;

using testing::ProcessResult;
using testing::RunProcess;

// Telecine, then interlaced frames, as framehost reports them at th=80,
// under a name that needs escaping.
RunStats JoinedRun() {
  RunStats stats;
  stats.input = "clips/<joined> & \"cut\" \x01\xff.y4m";
  stats.frames = 60;
  stats.blocks_per_frame = 5310;
  stats.threshold = 80;
  stats.tally.AdmitFrames(stats.frames);
  for (std::int64_t f = 0; f < 60; ++f) {
    const bool woven = f >= 40 || f % 5 == 2 || f % 5 == 3;
    if (woven) stats.tally.Take({f, f % 5, 300 + f});
  }
  stats.segments = {{0, 39, CadenceKind::kTelecine, ThreeTwoAt(2)},
                    {40, 59, CadenceKind::kInterlaced}};
  return stats;
}

std::string Svg(const RunStats& stats) {
  std::ostringstream svg;
  WriteSvgPlot(svg, stats);
  return svg.str();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(SvgPlot, RendersWithRsvg) {
  if (RunProcess({"/bin/sh", "-c", "command -v rsvg-convert"}).exit_status != 0) {
    GTEST_SKIP() << "rsvg-convert is not installed (Debian: librsvg2-bin)";
  }
  char pattern[] = "/tmp/svg_plot_test.XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string svg = dir + "/plot.svg", png = dir + "/plot.png";
  std::ofstream(svg) << Svg(JoinedRun());
  const ProcessResult run =
      RunProcess({"/bin/sh", "-c", "exec rsvg-convert -o \"$1\" \"$2\"", "sh", png, svg});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  // A PNG whose header (IHDR) gives the page's size.
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto big_endian = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  const std::string svg_text = Svg(JoinedRun());
  EXPECT_NE(svg_text.find("width=\"" + std::to_string(big_endian(16)) + "\" height=\"" +
                          std::to_string(big_endian(20)) + "\""),
            std::string::npos);
}

TEST(SvgPlot, ShowsSegmentsThresholdAndEscapedName) {
  const std::string svg = Svg(JoinedRun());
  EXPECT_NE(svg.find(">telecine 3:2 at 2+3, order unknown</text>"), std::string::npos);
  EXPECT_NE(svg.find(">interlaced, order unknown</text>"), std::string::npos);
  EXPECT_NE(svg.find(">th=80</text>"), std::string::npos);
  EXPECT_NE(svg.find("clips/&lt;joined&gt; &amp; &quot;cut&quot; \xEF\xBF\xBD\xEF\xBF\xBD.y4m"),
            std::string::npos);
  // Self-contained: no reference leaves the document.
  EXPECT_EQ(svg.find("href"), std::string::npos);

  RunStats unknown = JoinedRun();
  unknown.threshold.reset();
  EXPECT_EQ(Svg(unknown).find(">th="), std::string::npos);

  // Each woven segment's field order; a band too narrow for all of it
  // keeps its kind.
  RunStats ordered = JoinedRun();
  ordered.segments = {{0, 39, CadenceKind::kTelecine, ThreeTwoAt(2), FieldOrder::kTopFirst},
                      {40, 57, CadenceKind::kInterlaced, {}, FieldOrder::kBottomFirst},
                      {58, 59, CadenceKind::kProgressive}};
  const std::string ordered_svg = Svg(ordered);
  EXPECT_NE(ordered_svg.find(">telecine 3:2 at 2+3, top first</text>"), std::string::npos);
  EXPECT_NE(ordered_svg.find(">interlaced, bottom first</text>"), std::string::npos);
  ordered.segments[1].last = 47;
  ordered.segments[2].first = 48;
  EXPECT_NE(Svg(ordered).find(">interlaced</text>"), std::string::npos);

  // Each film's pattern and woven positions; a band too narrow for the
  // positions keeps its pattern.
  RunStats film = JoinedRun();
  film.segments = {{0, 39, CadenceKind::kTelecine, {FilmPatternIndex("2:3:3:2"), 4}},
                   {40, 53, CadenceKind::kTelecine, {FilmPatternIndex("8:7"), 0}},
                   {54, 59, CadenceKind::kProgressive}};
  const std::string film_svg = Svg(film);
  EXPECT_NE(film_svg.find(">telecine 2:3:3:2 at 0, order unknown</text>"), std::string::npos);
  EXPECT_NE(film_svg.find(">telecine 8:7</text>"), std::string::npos);
}

// Whatever a file is named, the plot is XML that a parser reads, and the
// title it reads holds the name, with U+FFFD for what XML cannot hold.
TEST(SvgPlot, IsValidXmlForAnyName) {
  if (RunProcess({"/bin/sh", "-c", "command -v xmllint"}).exit_status != 0) {
    GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
  }
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* what;
    std::string name, title;
  } cases[] = {
      {"U+FFFF", "\xEF\xBF\xBF", r},
      {"U+FFFE", "\xEF\xBF\xBE", r},
      {"C0 controls", std::string("\x01\x1F\x00", 3), r + r + r},
      {"carriage return, tab and line feed", "\r\t\n", "\r\t\n"},
      {"the last code points XML allows", "\xEF\xBF\xBD\xF4\x8F\xBF\xBF", r + "\xF4\x8F\xBF\xBF"},
      {"a noncharacter XML allows", "\xEF\xB7\x90", "\xEF\xB7\x90"},
      {"markup", "]]><!--&", "]]><!--&"},
      {"not UTF-8", "\xFF\xED\xA0\x80", r + r + r + r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunStats stats = JoinedRun();
    stats.input = "clip " + c.name + ".y4m";
    const ProcessResult parsed =
        RunProcess({"/bin/sh", "-c", "exec xmllint --xpath 'string(//*[@font-weight=\"bold\"])' -"},
                   Svg(stats));
    EXPECT_EQ(parsed.exit_status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, "Combed blocks per reported frame: clip " + c.title +
                              ".y4m (60 frames, 36 reported)\n");
  }
}

// The motion of each measured frame under the counts, broken where a frame
// was not measured, over the segments' bands, still stretches among them.
TEST(SvgPlot, ShowsTheMotionAndTheStillStretches) {
  RunStats stats = JoinedRun();
  stats.evidence_blocks = 5400;
  for (std::int64_t f = 1; f < 60; ++f) {
    if (f == 30) continue;  // a frame whose evidence is missing
    const std::int64_t moved = f < 20 ? 2700 : 0;
    stats.tally.KeepEvidence(f, EvidenceCounts{5400, moved, moved, moved, 0, 0, 0, 0, 0, 0}, 0);
  }
  stats.segments = {{0, 19, CadenceKind::kTelecine, ThreeTwoAt(2)}, {20, 59, CadenceKind::kStill}};
  const std::string svg = Svg(stats);
  EXPECT_NE(svg.find(">still</text>"), std::string::npos);
  const std::size_t end = svg.find("\" fill=\"none\" stroke=\"#555\"");
  ASSERT_NE(end, std::string::npos) << svg;
  const std::size_t start = svg.rfind("<path d=\"", end);
  const std::string path = svg.substr(start, end - start);
  // Frames 1 to 29, then 31 to 59.
  EXPECT_EQ(Occurrences(path, "M"), 2u);
  EXPECT_EQ(Occurrences(path, " L"), 28u + 28u);
  // Frame 1, in the middle of its column, where half the blocks moved, the
  // most of any frame: at the top of the strip, which is 70 high and whose
  // foot is level with the frame axis.
  const std::string axis_start = "<line x1=\"80.0\" y1=\"";
  const std::size_t axis = svg.find(axis_start, end);
  ASSERT_NE(axis, std::string::npos);
  const double foot = std::atof(svg.c_str() + axis + axis_start.size());
  char first[32];
  std::snprintf(first, sizeof first, "M105.0 %.1f ", foot - 70);
  EXPECT_EQ(path.find(first), 9u) << path;
  EXPECT_NE(svg.find(">50%</text>"), std::string::npos);
}

// A scene cut's spike stands far above the woven frames' counts: the scale
// keeps to the ordinary counts, and the spike's bar is cut off at the top
// with its count over it. Without a spike nothing is cut off.
TEST(SvgPlot, ASpikeIsCutOffAndLeavesTheOrdinaryCountsReadable) {
  const std::string note = " cut off at the top, their values over them</text>";
  EXPECT_EQ(Svg(JoinedRun()).find(note), std::string::npos);

  RunStats stats = JoinedRun();
  stats.tally.Take({47, 2, 4800});
  const std::string svg = Svg(stats);
  // The woven frames count up to 359; the scale ends at the tick above
  // twice that, not at the spike.
  EXPECT_NE(svg.find(">800</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find(">1000</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">counts above 800" + note), std::string::npos) << svg;
  EXPECT_EQ(Occurrences(svg, ">4800</text>"), 1u);
  // The spike's bar reaches the top of the plot, and no higher.
  EXPECT_NE(svg.find("y=\"78.0\" width="), std::string::npos) << svg;
  EXPECT_EQ(svg.find("y=\"-"), std::string::npos) << svg;
}

// 100000 frames in kPlotColumns columns: position 0 reported throughout at
// 10 blocks, and one frame of position 2 at 5000, which its column keeps.
TEST(SvgPlot, ALongClipKeepsEachColumnsPeak) {
  RunStats stats;
  stats.input = "long.y4m";
  stats.frames = 100000;
  stats.blocks_per_frame = 5310;
  stats.tally.AdmitFrames(stats.frames);
  for (std::int64_t f = 0; f < stats.frames; f += 5) stats.tally.Take({f, 0, 10});
  stats.tally.Take({50002, 2, 5000});
  stats.segments = {{0, 99999, CadenceKind::kProgressive}};
  const std::string svg = Svg(stats);

  EXPECT_LT(svg.size(), 100'000u);
  // A line for position 0 through every column, a lone point for position
  // 2, at the top of the scale; the legend has a square of each colour.
  const auto path_of = [&](const std::string& colour) {
    const std::size_t end = svg.find("\" fill=\"none\" stroke=\"" + colour + "\"");
    const std::size_t start = svg.rfind("<path d=\"", end);
    return end == std::string::npos ? std::string() : svg.substr(start, end - start);
  };
  EXPECT_EQ(Occurrences(path_of("#0072B2"), "M"), 1u);
  EXPECT_EQ(Occurrences(path_of("#0072B2"), " L"), static_cast<std::size_t>(kPlotColumns) - 1);
  const std::string lone = path_of("#009E73");
  EXPECT_EQ(Occurrences(lone, "M"), 1u);
  EXPECT_EQ(Occurrences(lone, " L"), 0u);
  EXPECT_TRUE(path_of("#E69F00").empty());
  EXPECT_NE(svg.find(">5000</text>"), std::string::npos);
  EXPECT_NE(svg.find(">100000</text>"), std::string::npos);
}

// A long path fits the page's width (about 100 characters of the title's
// bold type) by losing the middle of its name, never the file's own name,
// nor a character's bytes; the note on the columns of a long clip keeps to
// the frame axis, off the title's line.
TEST(SvgPlot, ALongNameIsShortenedInItsMiddleToFitThePage) {
  const auto title_of = [](const std::string& svg) {
    const std::string bold = "font-size=\"15\" font-weight=\"bold\">";
    const std::size_t start = svg.find(bold) + bold.size();
    return svg.substr(start, svg.find("</text>", start) - start);
  };
  const auto code_points = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  // A directory named with one character 150 times.
  struct Case {
    const char* what;
    std::string character;
  };
  for (const Case& c : {Case{"ASCII", "x"}, Case{"three-byte characters", "\xE6\x97\xA5"}}) {
    SCOPED_TRACE(c.what);
    RunStats stats;
    stats.input = "/";
    for (int i = 0; i < 150; ++i) stats.input += c.character;
    stats.input += "/capture.y4m";
    stats.frames = 1500;
    stats.blocks_per_frame = 1200;
    stats.tally.AdmitFrames(stats.frames);
    const std::string svg = Svg(stats);
    const std::string title = title_of(svg);

    EXPECT_LE(code_points(title), 100) << title;
    EXPECT_EQ(title.rfind("Combed blocks per reported frame: /" + c.character, 0), 0u) << title;
    const std::string end = "/capture.y4m (1500 frames, 0 reported)";
    EXPECT_EQ(title.substr(title.size() - std::min(title.size(), end.size())), end) << title;
    EXPECT_NE(title.find("\xE2\x80\xA6"), std::string::npos) << title;
    EXPECT_EQ(ValidUtf8(title), title);

    const std::string note = ">each column: the largest count of up to 2 frames</text>";
    const std::size_t at = svg.find(note);
    ASSERT_NE(at, std::string::npos);
    const std::string element = svg.substr(svg.rfind("<text", at), at - svg.rfind("<text", at));
    EXPECT_EQ(element.find("y=\"24.0\""), std::string::npos) << element;
  }
}

}  // namespace
}  // namespace vorlith::insight
