#!/usr/bin/env bash
# How right framehost's cadence answers are on the real-footage cases
# (tests/footage/cases), against each case's per-frame truth, with ffmpeg
# idet's verdicts on the same frames beside them. Prints a row per case:
#   frames       the case's frames
#   label        the fraction of frames whose kind (and for film, telecine or
#                hybrid, its pattern and placement: the same picture
#                boundaries over a cycle) the segments of `framehost --stats`
#                get right; a segment's placement is its "film_offset", or
#                for 3:2 without one its "positions"; frames within two
#                of a true change of label are left out; a truly still frame
#                is also right when labelled still, and a frame of a held
#                picture (a title card, a freeze frame) also when labelled
#                as the frames around it where they agree
#   idet         the same for idet's single-frame verdicts taken for labels:
#                progressive right on progressive and still frames, tff or
#                bff on interlaced ones; idet names no film, blend or hybrid
#   woven        the fraction of frames rightly called woven (two fields of
#                two moments: two pictures, a blend, a hybrid's video) or
#                not: framehost's CSV column `woven` where it has one, else
#                its segments (telecine where its film weaves, the other
#                woven kinds everywhere)
#   idet         the same for idet's single-frame verdicts (tff, bff: woven)
#   field order  segments of woven kinds (telecine, interlaced, blended,
#                hybrid) with the right field order, of those over frames
#                that have one
#   soft         on a case with soft telecine, whether framehost told it
#
#   bench/cadence_accuracy.sh [--framehost PATH] [--tools DIR] [--out DIR]
#                             [--details] [--check] [--woven-target X]
#                             [CASE...] [-- ARGS...]
#
# --framehost runs another build of framehost (default: this tree's release
# build, built first); --tools DIR takes footage_truth and cadence_scorer
# from DIR (default: built in this tree's release build); --out keeps
# framehost's stats and standard error for each case in DIR; --details lists
# the frames labelled wrong and the segments of a wrong field order; --check
# also checks the targets (label accuracy at least 0.99, right field orders,
# woven accuracy at least idet's, soft telecine told; with --woven-target
# also woven accuracy at least X where no frame is a blend) and exits 1 when
# one is missed, or 77 when the footage cannot be fetched (outside CI). ARGS
# go to framehost (e.g. th=-1); a case whose pictures are not 4:2:0 (NTSC
# DV's 4:1:1) is read with --to-yv12.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/footage_cases.sh
footage_cases_setup cadence_accuracy.sh cadence_scorer "$@"

"$tools/cadence_scorer" --header
status=0
for name in "${names[@]}"; do
  input=$(echo "$cases/$name"/case.*)
  # shellcheck disable=SC2046 # one option or none
  if ! "$framehost" "$input" --stats "$out/$name" $(case_framehost_args "$input") \
    "${framehost_args[@]}" 2>"$out/$name.err"; then
    echo "$name: framehost failed: $(tail -n 1 "$out/$name.err")"
    status=1
    continue
  fi
  "$tools/cadence_scorer" --name "$name" --truth "$cases/$name/truth.csv" --stats "$out/$name" \
    --idet "$cases/$name/idet.txt" --summary "$out/$name.err" "${tool_flags[@]}" || status=1
done
echo "cases: $cases"
exit "$status"
