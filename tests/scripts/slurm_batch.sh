#!/usr/bin/env bash
# framehost --batch --slurm on a real Slurm cluster of one node: munged,
# slurmctld and slurmd started here on a temporary configuration and spool
# (this machine's processors), a dozen small clips (a folder among them, a
# damaged file and a file cut short), whose summary and results must equal
# those of a local run with -j 2; a second submission resumes; a task that
# cannot run is named with its job and task ids; Ctrl-C cancels the array.
# Every daemon this starts is stopped, and every job cancelled, however the
# test ends. Exit status 77 (skipped) with the reason where the daemons
# cannot start.
#   slurm_batch.sh FRAMEHOST MAKE_PULLDOWN_CLIP
set -u
framehost=$1
make_clip=$2

skip() {
  echo "skipped: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  exit 1
}

source "$(dirname "$0")/one_node_slurm.sh"
work=$(mktemp -d /tmp/framehost_slurm.XXXXXX)
stop_everything() {
  one_node_slurm_stop
  rm -rf "$work"
}
trap stop_everything EXIT
trap 'exit 1' INT TERM HUP
one_node_slurm_start || skip "$one_node_slurm_failure"

# A dozen inputs: a folder of eight clips, three files beside it and a
# damaged one, on the shared file system (here the one disk).
cd "$work" || exit 1
mkdir -p in/a in/b extra long
i=0
for clip in in/a/1.y4m in/a/2.y4m in/a/3.y4m in/b/4.y4m in/b/5.y4m in/b/6.y4m in/7.y4m \
  in/8.y4m extra/x.y4m extra/y.y4m extra/cut.y4m; do
  i=$((i + 1))
  "$make_clip" --frames=$((5 + 3 * i)) --size=160x120 "$clip" || fail "cannot make $clip"
done
# Cut short in the middle of a frame.
truncate -s -5000 extra/cut.y4m
printf '\032\105\337\243 not much of a Matroska file' >extra/damaged.mkv
inputs=(extra/x.y4m in extra/damaged.mkv extra/cut.y4m extra/y.y4m)

"$framehost" --batch slurm-out --slurm "${inputs[@]}" th=40 2>slurm.err
status=$?
[ "$status" = 1 ] || fail "--slurm exit status $status, not 1: $(cat slurm.err)"
"$framehost" --batch local-out -j 2 "${inputs[@]}" th=40 2>local.err
[ $? = 1 ] || fail "-j 2 exit status not 1: $(cat local.err)"

[ "$(wc -l <slurm-out/summary.jsonl)" = 12 ] || fail "not 12 rows: $(cat slurm-out/summary.csv)"
# The summaries hold no times of the runs; everything else must agree.
cmp slurm-out/summary.jsonl local-out/summary.jsonl ||
  fail "the summaries differ: $(diff slurm-out/summary.csv local-out/summary.csv)"
cmp slurm-out/summary.csv local-out/summary.csv || fail "the CSV summaries differ"
diff -r slurm-out local-out >/dev/null || fail "the results differ: $(diff -rq slurm-out local-out)"
[ "$(grep -c '"status":"failed"' slurm-out/summary.jsonl)" = 2 ] || fail "not two failures"
[ ! -e slurm-out/.framehost-slurm ] || fail "the array's working folder was left"
ls slurm-*.out >/dev/null 2>&1 && fail "Slurm's own output files were left in the folder"

# Run again: what has its results is skipped; the failures are tried again.
"$framehost" --batch slurm-out --slurm "${inputs[@]}" th=40 2>resume.err
[ $? = 1 ] || fail "the resumed batch did not end with 1: $(cat resume.err)"
[ "$(grep -c '"status":"skipped"' slurm-out/summary.jsonl)" = 10 ] ||
  fail "not ten skipped: $(cat slurm-out/summary.csv)"

# A task that cannot start (its log cannot be opened) is named.
"$framehost" --batch slurm-out --slurm --batch-redo \
  --slurm-args "--output=$work/no/such/folder/%j.log" extra/x.y4m 2>lost.err
[ $? = 1 ] || fail "a lost task did not fail the batch: $(cat lost.err)"
grep -q 'extra/x.y4m: Slurm job [0-9]*, task 0 ended without its result' slurm-out/summary.csv ||
  fail "the lost task is not named: $(cat slurm-out/summary.csv)"
# Ctrl-C cancels the array: the batch ends with 130, no task is left in
# the queue, and no result is left half written.
for i in 1 2 3 4; do "$make_clip" --frames=3000 --size=320x240 "long/$i.y4m" || fail "no clip"; done
"$framehost" --batch stop-out --slurm th=-1 long 2>stop.err &
batch=$!
for _ in $(seq 150); do
  [ -n "$(squeue -h -t R -o %A)" ] && break
  sleep 0.2
done
[ -n "$(squeue -h -t R -o %A)" ] || fail "the array did not start"
kill -INT "$batch"
wait "$batch"
status=$?
[ "$status" = 130 ] || fail "a stopped --slurm batch ended with $status: $(cat stop.err)"
for _ in $(seq 50); do
  [ -z "$(squeue -h -o %A)" ] && break
  sleep 0.2
done
[ -z "$(squeue -h -o %A)" ] || fail "the array was not cancelled: $(squeue)"
[ -z "$(find stop-out -name '*.part')" ] || fail "partial results were left: $(find stop-out -name '*.part')"
[ ! -e stop-out/summary.jsonl ] || fail "a stopped batch wrote a summary"
echo "passed"
