#!/usr/bin/env bash
# framehost's peak memory on long runs at th=-1, where every frame sends a
# report line: a 64x48 y4m stream of FRAMES frames (default 400,000, over
# four hours of film) piped in, with no outputs and with --stats and --plot;
# and the same runs a tenth as long, so that what each frame costs shows
# apart from what any run costs. Needs GNU time (Debian: time).
#
#   bench/framehost_memory.sh [FRAMES [FRAMEHOST...]]
#
# With FRAMEHOST programs (e.g. another commit's build), measures each of
# them instead of this tree's release build, side by side in one run.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v /usr/bin/time >/dev/null || { echo "needs GNU time (Debian: time)" >&2; exit 2; }
frames=${1:-400000}
shift || true
work=build/bench-memory
mkdir -p "$work"
cmake --preset release >/dev/null
cmake --build --preset release --target framehost VorlithSSE make_pulldown_clip >/dev/null
make_clip=build/release/bin/make_pulldown_clip
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/release/bin/framehost)

# peak_kib FRAMES FRAMEHOST ARGS...: framehost's peak resident memory, in KiB.
peak_kib() {
  local count=$1
  shift
  "$make_clip" --size=64x48 --frames="$count" - |
    /usr/bin/time -f %M -o "$work/peak" "$@" - th=-1 --quiet 2>/dev/null
  cat "$work/peak"
}

short=$((frames / 10))
for framehost in "${programs[@]}"; do
  for outputs in none stats; do
    case $outputs in
      none) args=() ;;
      stats) args=(--stats "$work/stats" --plot "$work/plot.svg") ;;
    esac
    short_kib=$(peak_kib "$short" "$framehost" "${args[@]}")
    long_kib=$(peak_kib "$frames" "$framehost" "${args[@]}")
    per_frame=$(((long_kib - short_kib) * 1024 / (frames - short)))
    echo "$framehost, outputs: $outputs: $short_kib KiB at $short frames," \
      "$long_kib KiB at $frames: $per_frame bytes a frame (target: at most 16)"
  done
done
