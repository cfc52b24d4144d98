#!/usr/bin/env bash
# How much of the source pictures framehost's --ivtc script gives back on
# the real-footage cases (tests/footage/cases), with ffmpeg's one-chain
# inverse telecine (fieldmatch,yadif=deint=interlaced,decimate) on the same
# case beside it. For each case framehost writes the script, ffmpeg runs it
# and encodes the result as README.md shows (libx264 into Matroska, the
# frames' own times kept), and recipe_matcher matches every frame of the
# decoded result with the nearest source picture by luma PSNR (28 dB or
# more is a match). Prints a row per case and one for the chain:
#   frames       the case's frames
#   result       the result's frames
#   film         recoverable film pictures (both fields in the clip) given
#                back, for film frames (telecine, and hybrid, matched above
#                its ticker)
#   progressive  progressive frames (a held picture's among them) whose
#                picture is given back
#   woven        woven video frames one of whose pictures is given back
#   unmatched    result frames that match no picture
#   duplicated   result frames that show a picture more often than the
#                source does
#   blended      (with --details) the pictures a blended case's blends are
#                made of that a result frame matched
#   duration     the encoded result's duration over the input's, each from
#                the start of its first frame to the end of its last
#
#   bench/ivtc_recipe.sh [--framehost PATH] [--tools DIR] [--out DIR]
#                        [--details] [--check] [--duration-within SHARE]
#                        [CASE...] [-- ARGS...]
#
# --framehost runs another build of framehost (default: this tree's release
# build, built first); --tools DIR takes footage_truth and recipe_matcher
# from DIR (default: built in this tree's release build); --out keeps the
# scripts, the encoded results and framehost's standard error in DIR;
# --details lists the pictures and frames behind each figure; --check also
# checks the targets (at least 99% of the recoverable pictures of every film
# stretch, every progressive frame, a picture of every woven video frame, at
# most 1% of the result's frames unmatched or duplicated (with blends: no
# more frames than the input), a duration within 2% of the input's, and no
# figure worse than the chain's on the same case, blended pictures among
# them; --duration-within 0.01 asks the duration within 1%) and
# exits 1 when one is missed, or 77 when the footage cannot be fetched
# (outside CI). ARGS go to framehost (e.g. --ivtc-rate frame); a case whose
# pictures are not 4:2:0 (NTSC DV's 4:1:1) is read with --to-yv12.
#
#   bench/ivtc_recipe.sh --cost [--tools DIR] [FRAMES]
#
# measures instead what running the script costs ffmpeg: the processor time
# (user and system) and the peak memory of ffmpeg running the script of a
# 1920x1080 interlaced H.264 clip of FRAMES frames (default 1800) cut into 1,
# 75 and 600 segments (their kinds in turn telecine, interlaced and
# progressive; ivtc_segments_script writes the script), each frame sent to
# ffmpeg's null output, beside ffmpeg decoding the clip alone the same way,
# and prints each with its ratio to decoding alone.
set -euo pipefail
cd "$(dirname "$0")/.."

# ffmpeg's processor seconds and peak KiB for ARGS over the clip.
ffmpeg_cost() { # ffmpeg_cost CLIP TIMES ARGS...
  local clip=$1 times=$2 user system peak
  shift 2
  /usr/bin/time -f '%U %S %M' -o "$times" \
    ffmpeg -v error -nostdin -i "$clip" "$@" -f null - 2>/dev/null
  read -r user system peak <"$times"
  awk -v u="$user" -v s="$system" -v p="$peak" 'BEGIN { printf "%.2f %d\n", u + s, p }'
}

cost() { # cost [--tools DIR] [FRAMES]
  local tools="" frames=1800
  [ "${1:-}" = "--tools" ] && { tools=$2; shift 2; }
  [ $# -gt 0 ] && frames=$1
  if [ -z "$tools" ]; then
    cmake --preset release >/dev/null
    cmake --build build/release --target ivtc_segments_script >/dev/null
    tools=build/release/bin
  fi
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  local clip="$dir/capture.mkv"
  ffmpeg -v error -nostdin -f lavfi -i "testsrc2=size=1920x1080:rate=30000/1001" \
    -frames:v "$frames" -pix_fmt yuv420p -c:v libx264 -preset veryfast -crf 20 \
    -flags +ildct+ilme -x264opts tff=1 "$clip"
  local base cpu peak
  read -r cpu peak < <(ffmpeg_cost "$clip" "$dir/times")
  base="$cpu $peak"
  printf '%-16s %10s %6s %10s %6s\n' run "cpu s" ratio "peak MiB" ratio
  report() { # report LABEL CPU PEAK
    awk -v l="$1" -v c="$2" -v p="$3" -v b="$base" 'BEGIN { split(b, z, " ");
      printf "%-16s %10.2f %6.2f %10.1f %6.2f\n", l, c, c / z[1], p / 1024, p / z[2] }'
  }
  report "decoding alone" $base
  local segments
  for segments in 1 75 600; do
    "$tools/ivtc_segments_script" "$frames" "$segments" >"$dir/script"
    read -r cpu peak < <(ffmpeg_cost "$clip" "$dir/times" \
      -filter_complex_script "$dir/script" -map '[ivtc]')
    report "$segments segment$([ "$segments" = 1 ] || echo s)" "$cpu" "$peak"
  done
  echo "clip: $frames frames of 1920x1080 interlaced H.264"
}

if [ "${1:-}" = "--cost" ]; then
  shift
  cost "$@"
  exit
fi

source bench/footage_cases.sh
footage_cases_setup ivtc_recipe.sh recipe_matcher "$@"

# The encoder of README.md's command.
readonly encode=(-c:v libx264 -preset veryfast -crf 16)

# From the start of a file's first frame to the end of its last, which lasts
# as long as the step before it (a muxer may leave the last frame's own
# duration out, and the format's duration with it).
duration() {
  ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time \
    -of csv=p=0 "$1" | cut -d, -f1 | grep -E '^-?[0-9]' | sort -g |
    awk '{ if (n++ == 0) first = $1; before = last; last = $1 }
      END { if (n < 2) exit 1; printf "%.6f\n", last - first + (last - before) }'
}

# Encodes what ffmpeg's ARGS make of INPUT into OUT.mkv as README.md's
# command does, each frame once with its own time, counted in 1/120000 s,
# and decodes it again, each frame once, into OUT.y4m (4:2:0, which
# recipe_matcher reads: x264 keeps NTSC DV's 4:1:1 as 4:2:2).
encode_result() { # encode_result INPUT OUT ARGS...
  local input=$1 result=$2
  shift 2
  ffmpeg -v error -y -i "$input" "$@" -fps_mode passthrough -enc_time_base 1/120000 "${encode[@]}" \
    "$result.mkv"
  ffmpeg -v error -y -i "$result.mkv" -fps_mode passthrough -pix_fmt yuv420p -f yuv4mpegpipe \
    "$result.y4m"
}

"$tools/recipe_matcher" --header
status=0
for name in "${names[@]}"; do
  input=$(echo "$cases/$name"/case.*)
  script="$out/$name.ivtc.txt"
  # shellcheck disable=SC2046 # one option or none
  if ! "$framehost" "$input" --quiet --ivtc "$script" $(case_framehost_args "$input") \
    "${framehost_args[@]}" 2>"$out/$name.err"; then
    echo "$name: framehost failed: $(tail -n 1 "$out/$name.err")"
    status=1
    continue
  fi
  encode_result "$input" "$out/$name.ivtc" -filter_complex_script "$script" -map '[ivtc]'
  encode_result "$input" "$out/$name.chain" -vf fieldmatch,yadif=deint=interlaced,decimate
  against=(--against "one chain" "$out/$name.chain.y4m" "$(duration "$out/$name.chain.mkv")")
  "$tools/recipe_matcher" --name "$name" --truth "$cases/$name/truth.csv" \
    --source "$cases/$name/source.y4m" --result "$out/$name.ivtc.y4m" \
    --durations "$(duration "$input")" "$(duration "$out/$name.ivtc.mkv")" \
    "${against[@]}" "${tool_flags[@]}" || status=1
  rm -f "$out/$name".*.y4m
done
echo "cases: $cases"
exit "$status"
