/*
 * Turns a case's truth rows and the picture each result frame matched into figures, and those
 * figures into lines for missed targets. PictureShows works out from the truth how often a right
 * result shows each source picture. FigureRecipe uses those counts to flag duplicated frames,
 * groups consecutive film frames into stretches, and counts how much of the film, progressive,
 * woven and blended material the matches gave back. MissedTargets checks the figures against fixed
 * shares and a duration bound, and MissedAgainst checks them against another recipe's figures. The
 * caller sets duration_ratio between FigureRecipe and these checks, because both read it.
 */
#include "recipe_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace vorlith::footage {
namespace {

// The share every film stretch must give back, and the share of result frames that may be
// unmatched and duplicated together.
constexpr double kFilmTarget = 0.99;
constexpr double kStrayTarget = 0.01;

// Groups film frames into runs of consecutive frame indices, so a non-film frame between them ends
// a stretch: film at frames 0-2 and 5-6 gives the two stretches 0-2 and 5-6.
std::vector<FilmStretch> FilmStretches(const std::vector<TruthRow>& truth) {
  std::vector<FilmStretch> stretches;
  for (std::size_t f = 0; f < truth.size(); ++f) {
    if (!truth[f].film()) continue;
    const auto frame = static_cast<std::int64_t>(f);
    if (stretches.empty() || stretches.back().last != frame - 1) {
      stretches.push_back({.first = frame, .last = frame, .lost = {}});
    } else {
      stretches.back().last = frame;
    }
  }
  return stretches;
}

// The pictures of the blended frames: from the least to the most that a
// field of theirs shows alone.
template <class WasGiven>
void CountBlendedPictures(const std::vector<TruthRow>& truth, const WasGiven& was_given,
                          RecipeFigures& figures) {
  // -1 means no picture seen yet. If every field of every blended frame is kBlendedPicture, least
  // stays -1 and the loop below counts nothing.
  int least = -1, most = -1;
  for (const TruthRow& row : truth) {
    if (row.kind != TruthKind::kBlended) continue;
    figures.has_blended = true;
    for (const int picture : {row.top_picture, row.bottom_picture}) {
      if (picture == kBlendedPicture) continue;
      least = least < 0 ? picture : std::min(least, picture);
      most = std::max(most, picture);
    }
  }
  // Every picture in the span counts, including those no field shows alone: fields showing 0 and
  // 3, with the blends between, count pictures 0 to 3, four in all.
  for (int picture = least; least >= 0 && picture <= most; ++picture) {
    ++figures.blended_pictures;
    figures.blended_given += was_given(picture);
  }
}

// One decimal after the percentage, so 0.987 gives "98.7%".
std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
  return text;
}

}  // namespace

std::vector<std::int64_t> PictureShows(const std::vector<TruthRow>& truth, int pictures) {
  std::vector<std::int64_t> shows(static_cast<std::size_t>(pictures), 0);
  std::map<int, std::int64_t> film_fields;
  // Pictures outside [0, pictures) add nothing, which drops kBlendedPicture and any picture beyond
  // the counted range.
  const auto show = [&](int picture, std::int64_t times) {
    if (picture >= 0 && picture < pictures) shows[static_cast<std::size_t>(picture)] += times;
  };
  for (const TruthRow& row : truth) {
    switch (row.kind) {
      case TruthKind::kProgressive:
        show(row.top_picture, 1);
        break;
      case TruthKind::kStill:  // a field each, as woven video
      case TruthKind::kInterlaced:
      case TruthKind::kHybrid:
      case TruthKind::kBlended:  // kBlendedPicture shows nothing
        show(row.top_picture, 1);
        show(row.bottom_picture, 1);
        break;
      // Telecine frames are counted by field, since one film picture's fields spread over several
      // frames.
      case TruthKind::kTelecine:
        ++film_fields[row.top_picture];
        ++film_fields[row.bottom_picture];
        break;
    }
  }
  // Film frames give 2 and 3 fields in turn: 2.5 a film frame, rounded,
  // and at least the one that a lone surviving field stands for.
  for (const auto& [picture, fields] : film_fields) {
    // (4 * fields + 5) / 10 rounds fields / 2.5 to the nearest integer: 5 fields give 2, 4 give 2,
    // 3 or 2 give 1, and 1 field gives 0, raised to 1.
    show(picture, std::max<std::int64_t>((4 * fields + 5) / 10, 1));
  }
  return shows;
}

// An empty category counts as fully given back, so it never misses a target or loses a comparison.
double Share(std::int64_t part, std::int64_t whole) {
  return whole == 0 ? 1.0 : static_cast<double>(part) / static_cast<double>(whole);
}

RecipeFigures FigureRecipe(const std::vector<TruthRow>& truth,
                           const std::vector<PictureMatch>& matches) {
  RecipeFigures figures;
  figures.input_frames = static_cast<std::int64_t>(truth.size());
  int pictures = 0;
  // One past the highest matched picture, so shows covers every index a match uses. An unmatched
  // frame adds 0, because value_or(-1) + 1 is 0.
  for (const PictureMatch& match : matches)
    pictures = std::max(pictures, match.picture.value_or(-1) + 1);
  const std::vector<std::int64_t> shows = PictureShows(truth, pictures);
  std::map<int, std::int64_t> given;
  for (const PictureMatch& match : matches) {
    const std::int64_t frame = figures.output_frames++;
    if (!match.picture) {
      figures.unmatched.push_back(frame);
      continue;
    }
    // Frames are counted in order, so only those after the allowance are flagged: with an
    // allowance of 2, the third frame matching that picture is duplicated. The floor of 1 lets a
    // picture the truth never shows be given once.
    const std::int64_t allowed =
        std::max<std::int64_t>(shows[static_cast<std::size_t>(*match.picture)], 1);
    if (++given[*match.picture] > allowed) figures.duplicated.push_back(frame);
  }
  // given holds only pictures some frame matched, so its presence means given back at least once.
  const auto was_given = [&](int picture) { return given.count(picture) > 0; };

  figures.film = FilmStretches(truth);
  for (FilmStretch& stretch : figures.film) {
    std::set<int> tops, bottoms;
    for (std::int64_t f = stretch.first; f <= stretch.last; ++f) {
      tops.insert(truth[static_cast<std::size_t>(f)].top_picture);
      bottoms.insert(truth[static_cast<std::size_t>(f)].bottom_picture);
    }
    // A picture is recoverable when it appears in some top field and some bottom field of the
    // stretch, not necessarily in the same frame.
    for (const int picture : tops) {
      if (bottoms.count(picture) == 0) continue;
      ++stretch.recoverable;
      if (was_given(picture)) {
        ++stretch.given_back;
      } else {
        stretch.lost.push_back(picture);
      }
    }
    figures.film_recoverable += stretch.recoverable;
    figures.film_given_back += stretch.given_back;
  }
  CountBlendedPictures(truth, was_given, figures);
  // Still frames count as progressive and are judged on their top picture alone. Interlaced frames
  // count only when woven().
  for (const TruthRow& row : truth) {
    if (row.kind == TruthKind::kProgressive || row.kind == TruthKind::kStill) {
      ++figures.progressive;
      if (was_given(row.top_picture)) {
        ++figures.progressive_kept;
      } else {
        figures.progressive_lost.push_back(row.frame);
      }
    } else if (row.kind == TruthKind::kInterlaced && row.woven()) {
      ++figures.woven_video;
      if (was_given(row.top_picture) || was_given(row.bottom_picture)) {
        ++figures.woven_video_given;
      } else {
        figures.woven_video_lost.push_back(row.frame);
      }
    }
  }
  return figures;
}

std::vector<std::string> MissedTargets(const RecipeFigures& figures, double duration_within) {
  std::vector<std::string> missed;
  for (const FilmStretch& stretch : figures.film) {
    const double share = Share(stretch.given_back, stretch.recoverable);
    if (share < kFilmTarget) {
      missed.push_back("film frames " + std::to_string(stretch.first) + "-" +
                       std::to_string(stretch.last) + ": " + std::to_string(stretch.given_back) +
                       " of " + std::to_string(stretch.recoverable) +
                       " recoverable pictures given back (" + Percent(share) + ", target 99%)");
    }
  }
  if (figures.progressive_kept < figures.progressive) {
    missed.push_back(std::to_string(figures.progressive - figures.progressive_kept) + " of " +
                     std::to_string(figures.progressive) + " progressive frames lost");
  }
  if (figures.woven_video_given < figures.woven_video) {
    missed.push_back(std::to_string(figures.woven_video - figures.woven_video_given) + " of " +
                     std::to_string(figures.woven_video) +
                     " woven video frames with neither picture given back");
  }
  const auto unmatched = static_cast<std::int64_t>(figures.unmatched.size());
  const auto duplicated = static_cast<std::int64_t>(figures.duplicated.size());
  const double stray = Share(unmatched + duplicated, figures.output_frames);
  // Blends match no picture, so when there are any, only the frame count is checked in place of
  // the stray share. A result with no frames fails either way.
  if (figures.has_blended) {
    if (figures.output_frames == 0 || figures.output_frames > figures.input_frames) {
      missed.push_back(std::to_string(figures.output_frames) + " frames from " +
                       std::to_string(figures.input_frames) +
                       " with blends (target at most as many)");
    }
  } else if (figures.output_frames == 0 || stray > kStrayTarget) {
    missed.push_back(std::to_string(unmatched) + " unmatched and " + std::to_string(duplicated) +
                     " duplicated of " + std::to_string(figures.output_frames) + " frames (" +
                     Percent(stray) + ", target at most 1%)");
  }
  // An unset ratio is itself a miss.
  if (!figures.duration_ratio) {
    missed.push_back("the durations are unknown");
  } else if (std::abs(*figures.duration_ratio - 1.0) > duration_within) {
    missed.push_back("the result lasts " + Percent(*figures.duration_ratio) +
                     " of the input (target within " + Percent(duration_within) + ")");
  }
  return missed;
}

std::vector<std::string> MissedAgainst(const RecipeFigures& figures, const RecipeFigures& other,
                                       const std::string& other_name, std::int64_t input_frames) {
  std::vector<std::string> missed;
  // Adds a line only when this recipe's figure is strictly worse; ties pass.
  const auto compare = [&](const char* what, double mine, double theirs, bool more_is_better) {
    if (more_is_better ? mine >= theirs : mine <= theirs) return;
    missed.push_back(std::string(what) + " " + Percent(mine) + ", " + other_name + " " +
                     Percent(theirs));
  };
  compare("film pictures given back", Share(figures.film_given_back, figures.film_recoverable),
          Share(other.film_given_back, other.film_recoverable), true);
  compare("progressive frames kept", Share(figures.progressive_kept, figures.progressive),
          Share(other.progressive_kept, other.progressive), true);
  compare("woven video frames given back", Share(figures.woven_video_given, figures.woven_video),
          Share(other.woven_video_given, other.woven_video), true);
  compare("blended pictures given back", Share(figures.blended_given, figures.blended_pictures),
          Share(other.blended_given, other.blended_pictures), true);
  const auto stray = [](const std::vector<std::int64_t>& frames, const RecipeFigures& of) {
    return Share(static_cast<std::int64_t>(frames.size()), of.output_frames);
  };
  // Stray frames within the targets' allowance are the price of giving
  // back pictures the other loses (the orphan field of film shifted by a
  // field, whose partner was cut away): only beyond it do they count.
  if (!figures.has_blended &&
      stray(figures.unmatched, figures) + stray(figures.duplicated, figures) > kStrayTarget) {
    compare("unmatched frames", stray(figures.unmatched, figures), stray(other.unmatched, other),
            false);
    compare("duplicated frames", stray(figures.duplicated, figures), stray(other.duplicated, other),
            false);
  }
  if (figures.duration_ratio && other.duration_ratio) {
    // One input frame as a share of the input, taking at least one frame so nothing divides by
    // zero. With 100 frames this is 0.01, so the duration may be off by up to 1% more than the
    // other recipe's.
    const double frame = 1.0 / static_cast<double>(std::max<std::int64_t>(input_frames, 1));
    const double off = std::abs(*figures.duration_ratio - 1.0);
    const double other_off = std::abs(*other.duration_ratio - 1.0);
    if (off > other_off + frame) {
      missed.push_back("duration off by " + Percent(off) + ", " + other_name + " " +
                       Percent(other_off));
    }
  }
  return missed;
}

}  // namespace vorlith::footage
