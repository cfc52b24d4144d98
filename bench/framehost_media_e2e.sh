#!/usr/bin/env bash
# framehost on encoded files, against what decoding them costs ffmpeg: on a
# 1920x1080 H.264 interlaced clip of 200 frames and a 720x480 MPEG-2
# telecined clip of 1200 frames, the commands
#   framehost FILE                                  (decode into the host's
#                                                    frames, scan)
#   ffmpeg -i FILE -f null -                        (decoding alone, with
#                                                    libavcodec's automatic
#                                                    threads)
#   ffmpeg -threads 1 -i FILE -f null -             (decoding alone on one
#                                                    thread, which is faster for
#                                                    SD MPEG-2 on 2 cores)
#   ffmpeg -i FILE -vf idet -f null -               (ffmpeg's own field detector)
#   ffmpeg -i FILE -f yuv4mpegpipe - | framehost -  (the pipe users build today)
# timed side by side: one warm-up each, then RUNS rounds (default 11) in
# which every command runs once, in an order that turns from round to
# round, so that the load of a shared machine falls on all of them alike;
# each is told by its median. Then peak memory with GNU time, of framehost
# and of the decode-only ffmpeg, and of framehost on 2000 frames of the same
# source (memory must not grow with the clip's length). The limit framehost
# is held to is the faster of the two decode-only runs. Given another
# build's framehost (an earlier one, say), it is timed in the same rounds.
# Needs ffmpeg with libx264, python3 and GNU time (Debian: ffmpeg python3
# time).
#
#   RUNS=11 bench/framehost_media_e2e.sh [OTHER_FRAMEHOST]

set -euo pipefail
cd "$(dirname "$0")/.."

for tool in ffmpeg /usr/bin/time python3; do
  command -v "$tool" >/dev/null || {
    echo "needs $tool (Debian: ffmpeg time python3)" >&2
    exit 2
  }
done
work=build/bench-media-e2e
mkdir -p "$work"
cmake --preset release >/dev/null
cmake --build --preset release --target framehost VorlithSSE framehost_ffmpeg >/dev/null
framehost=$PWD/build/release/bin/framehost
other=${1:-}
runs=${RUNS:-11}

h264_clip() { # h264_clip FRAMES PATH
  [ -f "$2" ] || ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "$1" \
    -pix_fmt yuv420p -c:v libx264 -preset veryfast -flags +ildct+ilme -x264opts tff=1 "$2"
}
mpeg2_clip() { # mpeg2_clip FRAMES PATH
  [ -f "$2" ] || ffmpeg -v error -f lavfi -i testsrc2=size=720x480:rate=24000/1001 \
    -vf telecine=first_field=top:pattern=23 -frames:v "$1" -c:v mpeg2video -b:v 8M \
    -flags +ildct+ilme -top 1 "$2"
}
h264_clip 200 "$work/h264i-200.mkv"
h264_clip 2000 "$work/h264i-2000.mkv"
mpeg2_clip 1200 "$work/mpeg2-telecined-1200.mpg"
mpeg2_clip 2000 "$work/mpeg2-telecined-2000.mpg"

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# time_side_by_side JSON NAME COMMAND [NAME COMMAND ...]: the medians, in
# seconds, of each command's wall time over $runs interleaved rounds.
time_side_by_side() {
  python3 - "$runs" "$@" <<'PY'
import json, statistics, subprocess, sys, time
runs, out = int(sys.argv[1]), sys.argv[2]
pairs = list(zip(sys.argv[3::2], sys.argv[4::2]))
def timed(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start
for _, command in pairs:
    timed(command)
times = {name: [] for name, _ in pairs}
for r in range(runs):
    turned = pairs[r % len(pairs):] + pairs[:r % len(pairs)]
    for name, command in turned:
        times[name].append(timed(command))
json.dump({name: statistics.median(t) for name, t in times.items()}, open(out, "w"))
PY
}

run() { # run NAME CLIP LONG_CLIP
  local name=$1 clip=$2 long=$3
  local commands=(
    decode "ffmpeg -v error -i $clip -f null -"
    decode-1 "ffmpeg -v error -threads 1 -i $clip -f null -"
    idet "ffmpeg -v error -i $clip -vf idet -f null -"
    framehost "$framehost --quiet $clip"
    pipe "ffmpeg -v error -i $clip -f yuv4mpegpipe - | $framehost --quiet -")
  [ -z "$other" ] || commands+=(other "$other --quiet $clip")
  time_side_by_side "$work/$name.json" "${commands[@]}"
  local decode_kib framehost_kib framehost_long_kib
  decode_kib=$(peak_kib ffmpeg -v error -i "$clip" -f null -)
  framehost_kib=$(peak_kib "$framehost" --quiet "$clip")
  framehost_long_kib=$(peak_kib "$framehost" --quiet "$long")
  python3 - "$name" "$work/$name.json" "$decode_kib" "$framehost_kib" "$framehost_long_kib" <<'PY'
import json, sys
name, times_path = sys.argv[1], sys.argv[2]
decode_kib, fh_kib, fh_long_kib = (int(v) for v in sys.argv[3:6])
t = json.load(open(times_path))
print(f"{name}: medians: ffmpeg decode {t['decode']:.3f} s, on one thread {t['decode-1']:.3f} s, "
      f"idet {t['idet']:.3f} s (idet / decode = {t['idet'] / t['decode']:.3f}); "
      f"decode peak {decode_kib} KiB")
fh = t["framehost"]
fastest = min(t["decode"], t["decode-1"])
print(f"{name}: framehost / decode only, default threads = {fh / t['decode']:.3f}")
print(f"{name}: framehost / decode only, one thread     = {fh / t['decode-1']:.3f}")
print(f"{name}: framehost / the faster decode only      = {fh / fastest:.3f} (target <= 1.00)")
if "other" in t:
    print(f"{name}: other framehost / the faster decode only = {t['other'] / fastest:.3f}")
print(f"{name}: framehost / ffmpeg idet = {fh / t['idet']:.3f} (target <= 0.95)")
print(f"{name}: framehost / pipe        = {fh / t['pipe']:.3f} (target <= 0.90)")
print(f"{name}: peak memory framehost / decode only = {fh_kib / decode_kib:.3f} "
      f"(target <= 1.1): {fh_kib} KiB vs {decode_kib} KiB")
print(f"{name}: peak memory framehost on 2000 frames / on the short clip = "
      f"{fh_long_kib / fh_kib:.3f} (flat: about 1)")
PY
}

run h264-interlaced-1080 "$work/h264i-200.mkv" "$work/h264i-2000.mkv"
run mpeg2-telecined-480 "$work/mpeg2-telecined-1200.mpg" "$work/mpeg2-telecined-2000.mpg"
