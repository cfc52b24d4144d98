#!/usr/bin/env bash
# framehost --batch --slurm on a real Slurm cluster of one node: munged,
# slurmctld and slurmd started here on a temporary configuration and spool
# (this machine's processors), a dozen small clips (a folder among them, a
# damaged file and a file cut short), whose summary and results must equal
# those of a local run with -j 2; a second submission resumes; a task that
# cannot run is named with its job and task ids. Every daemon this starts is
# stopped, and every job cancelled, however the test ends. Exit status 77
# (skipped) with the reason where the daemons cannot start.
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

for tool in munged slurmctld slurmd sbatch squeue scancel sinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (Debian: slurm-wlm and munge)"
done
# The configuration runs the daemons and the jobs as root, as a test
# machine's one-node cluster does.
[ "$(id -u)" = 0 ] || skip "the daemons of this one-node cluster run as root, and this is not root"

work=$(mktemp -d /tmp/framehost_slurm.XXXXXX)
chmod 755 "$work" # munged's socket must be reachable
daemons=()
export SLURM_CONF=$work/slurm.conf

stop_everything() {
  if [ -e "$SLURM_CONF" ]; then
    # The jobs first, so that no step outlives its slurmd.
    scancel --full --quiet --user=root 2>/dev/null
    for _ in $(seq 50); do
      [ -z "$(squeue -h -o %A 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemons[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap stop_everything EXIT
trap 'exit 1' INT TERM HUP

host=$(hostname -s)
port=$((20000 + RANDOM % 20000))
mkdir -p "$work/state" "$work/spool"
head -c 1024 /dev/urandom >"$work/munge.key"
chmod 400 "$work/munge.key"
cat >"$SLURM_CONF" <<CONF
ClusterName=framehost-test
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge.sock
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
ReturnToService=2
MpiDefault=none
PlugStackConfig=/dev/null
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF

munged -F -f --socket="$work/munge.sock" --key-file="$work/munge.key" \
  --log-file="$work/munged.log" --pid-file="$work/munged.pid" \
  --seed-file="$work/munged.seed" >"$work/munged.out" 2>&1 &
daemons+=($!)
slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
daemons+=($!)
for _ in $(seq 100); do
  [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && break
  sleep 0.2
done
if [ "$(sinfo -h -o %t 2>/dev/null)" != idle ]; then
  skip "the one-node cluster did not come up: $(tail -n 2 "$work"/*.out "$work"/*.log 2>/dev/null | tr '\n' ' ')"
fi

# A dozen inputs: a folder of eight clips, three files beside it and a
# damaged one, on the shared file system (here the one disk).
cd "$work" || exit 1
mkdir -p in/a in/b extra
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
echo "passed"
