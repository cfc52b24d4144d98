// recipe_matcher --header
// recipe_matcher --name NAME --truth truth.csv --source source.y4m
//                --result RESULT.y4m [--durations INPUT RESULT]
//                [--against NAME RESULT.y4m DURATION] [--details] [--check]
//                [--duration-within SHARE]
// Matches every frame of an inverse-telecine recipe's result (decoded to
// y4m, each frame once, in order) with the nearest of the case's source
// pictures by luma PSNR, and prints one row of the table: the share of
// recoverable film pictures given back, of progressive frames kept, of
// woven video frames one of whose pictures was given back, the frames that
// matched no picture or one an earlier frame had, and the result's duration
// over the input's (seconds given by --durations). --against adds the row of
// another recipe's result on the same case. --details lists what was lost;
// --check adds each target missed (and each figure worse than the other
// recipe's) and exits 1 when one was; --duration-within sets how far the
// duration may be off (default 0.02, 2%). Exits 2 for unreadable input. On a
// hybrid case the frames are matched above its video alone.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "picture_match.h"
#include "recipe_figures.h"
#include "source_pictures.h"
#include "truth_table.h"

namespace {

using namespace vorlith::footage;

int Usage() {
  std::cerr << "usage: recipe_matcher --header\n"
               "       recipe_matcher --name NAME --truth truth.csv --source source.y4m"
               " --result RESULT.y4m [--durations INPUT RESULT]"
               " [--against NAME RESULT.y4m DURATION] [--details] [--check]"
               " [--duration-within SHARE]\n";
  return 2;
}

constexpr const char kHeader[] =
    "case                  frames result  film              progressive       woven             "
    "unmatched  duplicated  duration";

std::string Cell(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return "-";
  char text[48];
  std::snprintf(text, sizeof text, "%.3f (%lld/%lld)", Share(part, whole),
                static_cast<long long>(part), static_cast<long long>(whole));
  return text;
}

std::string Row(const std::string& name, std::int64_t frames, const RecipeFigures& figures) {
  char duration[16] = "-";
  if (figures.duration_ratio)
    std::snprintf(duration, sizeof duration, "%.3f", *figures.duration_ratio);
  char row[320];
  std::snprintf(row, sizeof row, "%-20s %7lld %6lld  %-16s  %-16s  %-16s  %9lld  %10lld  %s",
                name.c_str(), static_cast<long long>(frames),
                static_cast<long long>(figures.output_frames),
                Cell(figures.film_given_back, figures.film_recoverable).c_str(),
                Cell(figures.progressive_kept, figures.progressive).c_str(),
                Cell(figures.woven_video_given, figures.woven_video).c_str(),
                static_cast<long long>(figures.unmatched.size()),
                static_cast<long long>(figures.duplicated.size()), duration);
  return row;
}

template <class Number>
std::string List(const std::vector<Number>& numbers) {
  std::string text;
  for (const Number number : numbers) {
    if (!text.empty()) text += ' ';
    text += std::to_string(number);
  }
  return text;
}

void PrintDetails(const RecipeFigures& figures) {
  if (figures.has_blended) {
    std::cout << "    blended pictures given back: "
              << Cell(figures.blended_given, figures.blended_pictures) << '\n';
  }
  for (const FilmStretch& stretch : figures.film) {
    if (stretch.lost.empty()) continue;
    std::cout << "    film frames " << stretch.first << '-' << stretch.last
              << ": pictures not given back: " << List(stretch.lost) << '\n';
  }
  if (!figures.progressive_lost.empty()) {
    std::cout << "    progressive frames lost: " << List(figures.progressive_lost) << '\n';
  }
  if (!figures.woven_video_lost.empty()) {
    std::cout << "    woven video frames lost: " << List(figures.woven_video_lost) << '\n';
  }
  if (!figures.unmatched.empty()) {
    std::cout << "    result frames unmatched: " << List(figures.unmatched) << '\n';
  }
  if (!figures.duplicated.empty()) {
    std::cout << "    result frames duplicated: " << List(figures.duplicated) << '\n';
  }
}

// The rows of the picture above a hybrid's video, which covers the
// bottom `video_share` of it: the film is matched there alone.
LumaPicture AboveVideo(LumaPicture picture, double video_share) {
  picture.height = static_cast<int>(picture.height * (1.0 - video_share));
  picture.samples.resize(static_cast<std::size_t>(picture.width) *
                         static_cast<std::size_t>(picture.height));
  return picture;
}

std::vector<PictureMatch> MatchResult(std::vector<LumaPicture> sources,
                                      const std::vector<TruthRow>& truth,
                                      const std::string& result) {
  double video_share = 0;
  for (const TruthRow& row : truth)
    video_share = std::max(video_share, row.video_share.value_or(0));
  for (LumaPicture& source : sources) source = AboveVideo(std::move(source), video_share);
  PictureMatcher matcher(sources, PictureShows(truth, static_cast<int>(sources.size())));
  std::vector<PictureMatch> matches;
  for (LumaPicture& frame : ReadLumaPictures(result)) {
    matches.push_back(matcher.Match(AboveVideo(std::move(frame), video_share)));
  }
  return matches;
}

double Seconds(const std::string& text) {
  std::size_t end = 0;
  const double seconds = std::stod(text, &end);
  if (end != text.size() || !(seconds > 0)) throw std::runtime_error("not a duration: " + text);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name, truth_path, source_path, result_path, other_name, other_path;
  std::optional<double> input_seconds, result_seconds, other_seconds;
  double duration_within = 0.02;
  bool details = false, check = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string option = argv[i];
      const auto next = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
        return argv[++i];
      };
      if (option == "--header" && argc == 2) {
        std::cout << kHeader << '\n';
        return 0;
      } else if (option == "--details") {
        details = true;
      } else if (option == "--check") {
        check = true;
      } else if (option == "--name") {
        name = next();
      } else if (option == "--truth") {
        truth_path = next();
      } else if (option == "--source") {
        source_path = next();
      } else if (option == "--result") {
        result_path = next();
      } else if (option == "--durations") {
        input_seconds = Seconds(next());
        result_seconds = Seconds(next());
      } else if (option == "--duration-within") {
        duration_within = Seconds(next());
      } else if (option == "--against") {
        other_name = next();
        other_path = next();
        other_seconds = Seconds(next());
      } else {
        return Usage();
      }
    }
  } catch (const std::exception& error) {
    std::cerr << "recipe_matcher: " << error.what() << '\n';
    return Usage();
  }
  if (name.empty() || truth_path.empty() || source_path.empty() || result_path.empty()) {
    return Usage();
  }
  std::vector<TruthRow> truth;
  std::vector<PictureMatch> matches, other_matches;
  try {
    std::ifstream truth_file(truth_path);
    if (!truth_file) throw std::runtime_error(truth_path + ": cannot be read");
    truth = ReadTruthCsv(truth_file);
    const std::vector<LumaPicture> sources = ReadLumaPictures(source_path);
    matches = MatchResult(sources, truth, result_path);
    if (!other_path.empty()) other_matches = MatchResult(sources, truth, other_path);
  } catch (const std::exception& error) {
    std::cerr << "recipe_matcher: " << name << ": " << error.what() << '\n';
    return 2;
  }
  const auto frames = static_cast<std::int64_t>(truth.size());
  RecipeFigures figures = FigureRecipe(truth, matches);
  if (input_seconds) figures.duration_ratio = *result_seconds / *input_seconds;
  std::cout << Row(name, frames, figures) << '\n';
  if (details) PrintDetails(figures);
  std::vector<std::string> missed = MissedTargets(figures, duration_within);
  if (!other_path.empty()) {
    RecipeFigures other = FigureRecipe(truth, other_matches);
    if (input_seconds) other.duration_ratio = *other_seconds / *input_seconds;
    std::cout << Row("  " + other_name, frames, other) << '\n';
    if (details) PrintDetails(other);
    for (std::string& line : MissedAgainst(figures, other, other_name, frames))
      missed.push_back(line);
  }
  if (!check) return 0;
  for (const std::string& target : missed) std::cout << "    missed: " << target << '\n';
  return missed.empty() ? 0 : 1;
}
