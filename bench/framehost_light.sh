#!/usr/bin/env bash
# What a run that needs no FFmpeg costs: framehost loads its FFmpeg module
# only for video files other than y4m, so that `--version` and a y4m run
# map no library of FFmpeg's. Prints, for `framehost --version`, a y4m run
# and a run on the same clip as an H.264 file: the libraries the dynamic
# loader initialised (FFmpeg's among them); the peak memory of --version;
# and, in one hyperfine run, framehost on a 1920x1080 y4m clip of 200
# frames against cat reading the same file. Needs ffmpeg, hyperfine and
# GNU time (Debian: ffmpeg hyperfine time).
#
#   bench/framehost_light.sh [FRAMES]      (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in ffmpeg hyperfine /usr/bin/time python3; do
  command -v "$tool" >/dev/null || {
    echo "needs $tool (Debian: ffmpeg hyperfine time python3)" >&2
    exit 2
  }
done
frames=${1:-200}
work=build/bench-light
mkdir -p "$work"
cmake --preset release >/dev/null
cmake --build --preset release --target framehost VorlithSSE framehost_ffmpeg >/dev/null
framehost=$PWD/build/release/bin/framehost

clip=$work/clip-$frames.y4m
[ -f "$clip" ] || ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=24000/1001 \
  -vf telecine=first_field=top:pattern=23 -frames:v "$frames" -pix_fmt yuv420p \
  -f yuv4mpegpipe "$clip"
video=$work/clip-$frames.mkv
[ -f "$video" ] || ffmpeg -v error -i "$clip" -frames:v 20 -c:v libx264 -preset ultrafast "$video"

libraries() { # libraries ARGS...: "<all> <FFmpeg's>" that the loader initialised
  LD_DEBUG=libs "$framehost" "$@" 2>&1 >/dev/null |
    awk '/calling init: / { all++ } /calling init: .*\/lib(av|sw)[a-z]*\.so/ { ffmpeg++ }
         END { print all + 0, ffmpeg + 0 }'
}
read -r version_all version_ffmpeg < <(libraries --version)
read -r y4m_all y4m_ffmpeg < <(libraries --quiet "$clip")
read -r video_all video_ffmpeg < <(libraries --quiet "$video")
version_kib=$(/usr/bin/time -f %M "$framehost" --version 2>&1 >/dev/null | tail -1)

# Both meet the clip as the system caches a file read once from front to
# back: its cached pages are dropped, then cat reads it. How a file came to
# be cached changes what reading it costs: pages cached in large pieces, as
# a read from front to back leaves them, map and copy faster than pages
# cached in small ones, as scattered reads and memory pressure leave them.
python3 -c 'import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$clip"
cat "$clip" >/dev/null
hyperfine -N --warmup 3 --runs 20 --export-json "$work/times.json" \
  -n framehost "$framehost --quiet $clip" \
  -n cat "cat $clip"

python3 - "$work/times.json" "$version_kib" "$version_all" "$version_ffmpeg" "$y4m_all" \
  "$y4m_ffmpeg" "$video_all" "$video_ffmpeg" <<'PY'
import json, sys
times = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
version_kib = int(sys.argv[2])
v_all, v_ff, y_all, y_ff, f_all, f_ff = (int(a) for a in sys.argv[3:9])
print(f"libraries initialised, --version:   {v_all}, of them FFmpeg's {v_ff} (target 0)")
print(f"libraries initialised, y4m run:     {y_all}, of them FFmpeg's {y_ff} (target 0)")
print(f"libraries initialised, H.264 file:  {f_all}, of them FFmpeg's {f_ff} (the module's)")
print(f"peak memory of --version: {version_kib / 1024:.1f} MiB (target < 8 MiB)")
print(f"wall time: framehost on 1080p y4m / cat = {times['framehost'] / times['cat']:.3f} "
      f"(target <= 1.00): {times['framehost']:.3f} s vs {times['cat']:.3f} s")
PY
