#!/usr/bin/env bash
# What the field evidence costs framehost: framehost with and without
# --no-evidence on a 1920x1080 y4m clip (which framehost reads about as fast
# as cat does, the tightest case) and on the same clip encoded as interlaced
# H.264. The two runs alternate, so that whatever else the machine does
# weighs on both alike, and the ratios are of the medians of wall time and
# of processor time (user + system, which other work on the machine
# disturbs less). Needs ffmpeg and python3. Target: at most 1.03.
#
#   bench/framehost_evidence_e2e.sh [FRAMES] [RUNS]      (default 300 15)
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (Debian: ffmpeg python3)" >&2; exit 2; }
done
frames=${1:-300}
runs=${2:-15}
work=build/bench-evidence
mkdir -p "$work"
cmake --preset release >/dev/null
cmake --build --preset release --target framehost VorlithSSE >/dev/null
framehost=build/release/bin/framehost

y4m=$work/clip-$frames.y4m
encoded=$work/clip-$frames.mkv
[ -f "$y4m" ] || ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=24000/1001 \
  -vf telecine=first_field=top:pattern=23 -frames:v "$frames" -pix_fmt yuv420p \
  -f yuv4mpegpipe "$y4m"
[ -f "$encoded" ] || ffmpeg -v error -i "$y4m" -c:v libx264 -preset veryfast -crf 20 \
  -flags +ildct+ilme -x264opts tff=1 "$encoded"

python3 - "$framehost" "$runs" "$y4m" "$encoded" <<'PY'
import os, resource, statistics, subprocess, sys, time

framehost, runs, clips = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def run(args):
    """Wall and processor seconds (user + system) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

for clip, what in zip(clips, ["y4m", "H.264"]):
    commands = {"with": [framehost, "--quiet", clip],
                "without": [framehost, "--quiet", "--no-evidence", clip]}
    run(commands["with"])  # the page cache
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, args in commands.items():
            times[name].append(run(args))
    wall = [statistics.median(t[0] for t in times[n]) for n in commands]
    cpu = [statistics.median(t[1] for t in times[n]) for n in commands]
    print(f"{what}: framehost with evidence / without: wall {wall[0] / wall[1]:.3f} "
          f"({wall[0] * 1000:.0f} ms vs {wall[1] * 1000:.0f} ms), processor "
          f"{cpu[0] / cpu[1]:.3f} ({cpu[0] * 1000:.0f} ms vs {cpu[1] * 1000:.0f} ms) "
          "(target <= 1.03)")
PY
