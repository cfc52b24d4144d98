#!/usr/bin/env bash
# framehost --batch against the loops a user would write: 200 short clips
# through `framehost --batch -j 2`, through a shell loop of single runs and
# through `xargs -P 2` of single runs, each writing every clip's stats, side
# by side in one run, as files an hour; then the same batch through --slurm
# on a one-node Slurm cluster of this machine (started and stopped here, as
# the test does; needs root, slurm-wlm and munge) against -j 2.
#
#   bench/batch.sh [CLIPS]      (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/scripts/one_node_slurm.sh

clips=${1:-200}
cmake --preset release >/dev/null
cmake --build --preset release --target framehost VorlithSSE make_pulldown_clip >/dev/null
framehost=$PWD/build/release/bin/framehost
work=$(mktemp -d /tmp/framehost_batch_bench.XXXXXX)
trap 'one_node_slurm_stop; rm -rf "$work"' EXIT

# Short clips of different lengths, 320x240, a second or two each.
mkdir -p "$work/clips"
for i in $(seq "$clips"); do
  build/release/bin/make_pulldown_clip --size=320x240 --frames=$((30 + i % 31)) \
    "$work/clips/clip$i.y4m"
done
cd "$work"
# The clips written out and read once, so that no run meets the disk busy
# with them or reads them cold.
sync
cat clips/* >/dev/null

seconds() { # seconds COMMAND...: the wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
batch_j2() { "$framehost" --batch out-batch -j 2 --batch-redo clips; }
shell_loop() {
  mkdir -p out-loop
  for clip in clips/*.y4m; do
    "$framehost" --quiet --stats "out-loop/${clip#clips/}.json" "$clip"
  done
}
xargs_p2() {
  mkdir -p out-xargs
  # shellcheck disable=SC2016
  ls clips/*.y4m | xargs -P 2 -I{} sh -c '"$0" --quiet --stats "out-xargs/${1#clips/}.json" "$1"' \
    "$framehost" {}
}

t_batch=$(seconds batch_j2)
t_loop=$(seconds shell_loop)
t_xargs=$(seconds xargs_p2)
per_hour() { echo "$clips * 3600 / $1" | bc -l | xargs printf '%.0f'; }
printf '%-28s %10s %14s\n' "" seconds "files an hour"
printf '%-28s %10.2f %14s\n' "framehost --batch -j 2" "$t_batch" "$(per_hour "$t_batch")"
printf '%-28s %10.2f %14s\n' "shell loop of single runs" "$t_loop" "$(per_hour "$t_loop")"
printf '%-28s %10.2f %14s\n' "xargs -P 2 of single runs" "$t_xargs" "$(per_hour "$t_xargs")"
printf 'batch -j 2 over the shell loop: %.2fx the files an hour; over xargs -P 2: %.2fx\n' \
  "$(echo "$t_loop / $t_batch" | bc -l)" "$(echo "$t_xargs / $t_batch" | bc -l)"

if ! one_node_slurm_start; then
  echo "--slurm: not measured: $one_node_slurm_failure"
  exit 0
fi
t_slurm=$(seconds "$framehost" --batch out-slurm --slurm --batch-redo clips)
t_local=$(seconds batch_j2)
[ "$(grep -c '"status":"ok"' out-slurm/summary.jsonl)" = "$clips" ] ||
  echo "note: not every file succeeded through --slurm"
printf '%-28s %10.2f %14s\n' "--slurm, one node" "$t_slurm" "$(per_hour "$t_slurm")"
printf '%-28s %10.2f %14s\n' "--batch -j 2, beside it" "$t_local" "$(per_hour "$t_local")"
printf -- '--slurm over -j 2: %.2fx the time, %.1f s more (%.0f ms a file)\n' \
  "$(echo "$t_slurm / $t_local" | bc -l)" "$(echo "$t_slurm - $t_local" | bc -l)" \
  "$(echo "($t_slurm - $t_local) * 1000 / $clips" | bc -l)"
