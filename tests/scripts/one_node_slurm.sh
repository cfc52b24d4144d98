# A Slurm cluster of one node on this machine, for a test or a benchmark:
# munged, slurmctld and slurmd on a configuration and spool of their own in
# a temporary folder, the node with this machine's processors, everything
# run as root. Sourced by bash:
#   one_node_slurm_start   starts it; exports SLURM_CONF; returns 1 with the
#                          reason in $one_node_slurm_failure when it cannot
#   one_node_slurm_stop    cancels every job, stops the daemons it started,
#                          and removes the folder; safe to call at any time
# Debian's slurm-wlm and munge provide the programs.

one_node_slurm_daemons=()
one_node_slurm_folder=
one_node_slurm_failure=

one_node_slurm_start() {
  local tool
  for tool in munged slurmctld slurmd sbatch squeue scancel sinfo; do
    if ! command -v "$tool" >/dev/null; then
      one_node_slurm_failure="$tool is not installed (Debian: slurm-wlm and munge)"
      return 1
    fi
  done
  if [ "$(id -u)" != 0 ]; then
    one_node_slurm_failure="the daemons of the one-node cluster run as root, and this is not root"
    return 1
  fi
  local work host port
  work=$(mktemp -d /tmp/one_node_slurm.XXXXXX)
  one_node_slurm_folder=$work
  chmod 755 "$work" # munged's socket must be reachable
  host=$(hostname -s)
  port=$((20000 + RANDOM % 20000))
  mkdir -p "$work/state" "$work/spool"
  head -c 1024 /dev/urandom >"$work/munge.key"
  chmod 400 "$work/munge.key"
  export SLURM_CONF=$work/slurm.conf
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
  one_node_slurm_daemons+=($!)
  slurmctld -D -i -f "$SLURM_CONF" >"$work/slurmctld.out" 2>&1 &
  one_node_slurm_daemons+=($!)
  slurmd -D -f "$SLURM_CONF" >"$work/slurmd.out" 2>&1 &
  one_node_slurm_daemons+=($!)
  local _
  for _ in $(seq 100); do
    [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && return 0
    sleep 0.2
  done
  one_node_slurm_failure="the one-node cluster did not come up: $(tail -q -n 2 "$work"/*.out "$work"/*.log 2>/dev/null | tr '\n' ' ')"
  return 1
}

one_node_slurm_stop() {
  if [ -n "${SLURM_CONF:-}" ] && [ -e "$SLURM_CONF" ]; then
    # The jobs first, so that no step outlives its slurmd.
    scancel --full --quiet --user=root 2>/dev/null
    local _
    for _ in $(seq 50); do
      [ -z "$(squeue -h -o %A 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  local pid
  for pid in "${one_node_slurm_daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${one_node_slurm_daemons[@]}"; do wait "$pid" 2>/dev/null; done
  one_node_slurm_daemons=()
  [ -n "$one_node_slurm_folder" ] && rm -rf "$one_node_slurm_folder"
  one_node_slurm_folder=
}
