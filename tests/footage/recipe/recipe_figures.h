// How much of a case's source pictures the result of an inverse-telecine
// recipe gives back, from the case's truth and the picture each frame of
// the result matched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_match.h"
#include "truth_table.h"

namespace vorlith::footage {

// A run of film frames (telecine or hybrid) in the truth, and its film
// pictures.
struct FilmStretch {
  std::int64_t first = 0;  // frames of the case
  std::int64_t last = 0;
  // Pictures both of whose fields survive in the stretch: in a top field
  // of one of its frames and a bottom field of one.
  std::int64_t recoverable = 0;
  std::int64_t given_back = 0;  // of those, the pictures a frame of the result matched
  std::vector<int> lost;        // the others
};

struct RecipeFigures {
  std::vector<FilmStretch> film;
  std::int64_t film_recoverable = 0;  // over all stretches
  std::int64_t film_given_back = 0;
  // Progressive frames (soft telecine and held pictures among them), and
  // those whose picture a frame of the result matched.
  std::int64_t progressive = 0;
  std::int64_t progressive_kept = 0;
  std::vector<std::int64_t> progressive_lost;  // the frames of the others
  // Interlaced frames whose fields show two pictures, and those one of whose
  // pictures a frame of the result matched.
  std::int64_t woven_video = 0;
  std::int64_t woven_video_given = 0;
  std::vector<std::int64_t> woven_video_lost;
  // Blended frames: the pictures they are made of (from the least to the
  // most that a field of theirs shows alone), and those a frame of the
  // result matched. No recipe need give back a blend's every picture, but
  // none may give back fewer than another, nor more frames than there were.
  std::int64_t input_frames = 0;
  bool has_blended = false;
  std::int64_t blended_pictures = 0;
  std::int64_t blended_given = 0;
  std::int64_t output_frames = 0;
  // The result's frames (counted from 0) that match no picture, and those
  // that show a picture more often than the source does (PictureShows).
  std::vector<std::int64_t> unmatched;
  std::vector<std::int64_t> duplicated;
  // The result's duration over the input's, where both are known.
  std::optional<double> duration_ratio;
};

// How many frames of a right result show each of `pictures` source
// pictures: one for each progressive frame that holds it, each field of
// woven video, of a held picture and of a hybrid's film (deinterlaced at
// the field rate, a title card in interlaced video shows in every field
// without repeating anything that moves, and a hybrid's film pictures
// repeat under its moving video), each film frame that its telecined
// fields stand for (2 or 3 fields each, so 5 for a picture held over two
// film frames), and each field of a blend that shows it alone; at least
// one for a picture the truth names.
std::vector<std::int64_t> PictureShows(const std::vector<TruthRow>& truth, int pictures);

// The figures of the result whose frames, in order, matched `matches`;
// the duration ratio is left for the caller.
RecipeFigures FigureRecipe(const std::vector<TruthRow>& truth,
                           const std::vector<PictureMatch>& matches);

// The fraction part/whole; 1 when there is nothing to give back.
double Share(std::int64_t part, std::int64_t whole);

// What a recipe must reach: at least 99% of the recoverable pictures of
// every film stretch, every progressive frame, a picture of every woven
// video frame, at most 1% of the result's frames unmatched or duplicated
// (with blended frames instead no more frames than the input has: a blend
// matches no picture), and a duration within `duration_within` of the
// input's (a share: 0.02 is 2%). A line for each target missed.
std::vector<std::string> MissedTargets(const RecipeFigures& figures, double duration_within = 0.02);

// The targets against another recipe's figures on the same case of
// `input_frames` frames: each share given back (blended pictures among
// them) at least as large, as few
// frames unmatched and duplicated where they pass the 1% the targets allow
// (but with blends), a duration as near the input's, give or
// take one input frame (the last frame's duration is a guess in both). A
// line for each missed.
std::vector<std::string> MissedAgainst(const RecipeFigures& figures, const RecipeFigures& other,
                                       const std::string& other_name, std::int64_t input_frames);

}  // namespace vorlith::footage
