// FFmpeg's log as the media layer routes it: whole lines at the chosen
// level, to the newest route, and back to the one before when it ends.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <string>
#include <vector>

#include "ffmpeg_log.h"

namespace vorlith::testing {
namespace {

using media::FfmpegLogRoute;

struct Lines {
  std::vector<std::string> lines;
  media::MediaLogSink Sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

TEST(FfmpegLogRoute, PassesWholeLinesAtItsLevel) {
  Lines errors_only;
  Lines with_warnings;
  {
    FfmpegLogRoute outer(errors_only.Sink(), false);
    av_log(nullptr, AV_LOG_ERROR, "cut ");
    av_log(nullptr, AV_LOG_ERROR, "in %d pieces\n", 3);
    av_log(nullptr, AV_LOG_WARNING, "a warning\n");
    av_log(nullptr, AV_LOG_INFO, "information\n");
    {
      FfmpegLogRoute inner(with_warnings.Sink(), true);
      av_log(nullptr, AV_LOG_WARNING, "a warning\n");
      av_log(nullptr, AV_LOG_FATAL, "bad\rbytes\n");
      inner.Write("our own line");
      EXPECT_EQ(inner.errors_logged(), 1);
    }
    av_log(nullptr, AV_LOG_ERROR, "after the inner route\n");
    EXPECT_EQ(outer.errors_logged(), 3);
  }
  EXPECT_EQ(errors_only.lines,
            (std::vector<std::string>{"cut in 3 pieces", "after the inner route"}));
  EXPECT_EQ(with_warnings.lines,
            (std::vector<std::string>{"a warning", "bad?bytes", "our own line"}));

  // With no route left, FFmpeg's default callback is back: nothing reaches
  // the sinks.
  av_log_set_level(AV_LOG_QUIET);
  av_log(nullptr, AV_LOG_ERROR, "unrouted\n");
  av_log_set_level(AV_LOG_INFO);
  EXPECT_EQ(errors_only.lines.size(), 2u);
}

// A held route keeps FFmpeg's lines until it is released, and passes them on
// then only when verbose; its own lines are never held.
TEST(FfmpegLogRoute, HoldsLinesUntilReleased) {
  for (const bool verbose : {false, true}) {
    Lines sink;
    FfmpegLogRoute route(sink.Sink(), verbose, true);
    av_log(nullptr, AV_LOG_ERROR, "first\n");
    // An object of a class named "demuxer", as FFmpeg's own lead their lines.
    AVClass named{};
    named.class_name = "demuxer";
    named.item_name = av_default_item_name;
    named.version = LIBAVUTIL_VERSION_INT;
    const AVClass* object = &named;
    av_log(&object, AV_LOG_ERROR, "header parsing failed\n");
    av_log(nullptr, AV_LOG_WARNING, "a warning\n");
    route.Write("our own line");
    EXPECT_EQ(sink.lines, std::vector<std::string>{"our own line"});
    EXPECT_EQ(route.held_error(), "header parsing failed");
    route.Release();
    EXPECT_EQ(route.held_error(), "");
    av_log(nullptr, AV_LOG_ERROR, "after\n");
    ASSERT_GE(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines.back(), "after");
    if (verbose) {
      ASSERT_EQ(sink.lines.size(), 5u);
      EXPECT_EQ(sink.lines[1], "first");
      EXPECT_EQ(sink.lines[2].substr(0, 10), "[demuxer @");
      EXPECT_EQ(sink.lines[3], "a warning");
    } else {
      EXPECT_EQ(sink.lines.size(), 2u);
    }
  }
}

// However long a stream fails before its first frame, a held route keeps a
// bounded number of lines, and a route that ends holding releases them.
TEST(FfmpegLogRoute, KeepsABoundedNumberOfLines) {
  Lines sink;
  {
    FfmpegLogRoute route(sink.Sink(), true, true);
    for (int i = 0; i < 1000; ++i) av_log(nullptr, AV_LOG_ERROR, "line %d\n", i);
    EXPECT_EQ(route.held_error(), "line 999");
  }
  ASSERT_EQ(sink.lines.size(), 101u);
  EXPECT_EQ(sink.lines[99], "line 99");
  EXPECT_EQ(sink.lines[100], "900 more lines of FFmpeg's not shown");
}

}  // namespace
}  // namespace vorlith::testing
