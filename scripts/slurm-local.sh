#!/usr/bin/env bash
# A one-node Slurm cluster on this machine (Debian's slurm-wlm and munge, installed on demand, its
# configuration and state in a scratch folder), and a manifest run on it as an array job: task i
# renders shard i/N, then the sidecars are collected. Not part of CI.
#
#   scripts/slurm-local.sh [--tasks N] [MANIFEST] [-- render options...]
#       without MANIFEST: a 40-row catalogue made from the demo mix, in the scratch folder
#   scripts/slurm-local.sh stop      shut the cluster down
#
# ORVANE_RENDER names the tool (default build/orvane-render), ORVANE_SLURM_DIR the scratch folder
# (default /tmp/orvane-slurm).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${ORVANE_RENDER:-$root/build/orvane-render}
scratch=${ORVANE_SLURM_DIR:-/tmp/orvane-slurm}
conf="$scratch/slurm.conf"
export SLURM_CONF="$conf"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

stop_cluster() {
    if [ -f "$conf" ]; then scontrol shutdown >/dev/null 2>&1 || true; fi
    if [ -f "$scratch/munged.pid" ]; then
        "${sudo_cmd[@]}" kill "$(cat "$scratch/munged.pid")" 2>/dev/null || true
        rm -f "$scratch/munged.pid"
    fi
}

if [ "${1:-}" = stop ]; then
    stop_cluster
    echo "slurm-local: stopped"
    exit 0
fi

tasks=4
manifest=
while [ $# -gt 0 ]; do
    case "$1" in
        --tasks) tasks=$2; shift 2 ;;
        --) shift; break ;;
        *) manifest=$1; shift ;;
    esac
done
[[ "$tasks" =~ ^[1-9][0-9]*$ ]] || { echo "slurm-local: --tasks takes a whole number, not '$tasks'" >&2; exit 2; }
[ -x "$tool" ] || { echo "slurm-local: no render tool at $tool (scripts/setup.sh debug orvane-render)" >&2; exit 1; }

missing=()
for p in slurm-wlm munge; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "slurm-local: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$scratch/state" "$scratch/spool" "$scratch/logs"

# munge authenticates every message between Slurm's daemons and its commands.
if ! munge -n </dev/null >/dev/null 2>&1; then
    [ -f /etc/munge/munge.key ] || "${sudo_cmd[@]}" mungekey --create --keyfile /etc/munge/munge.key
    "${sudo_cmd[@]}" chown munge:munge /etc/munge/munge.key
    "${sudo_cmd[@]}" chmod 400 /etc/munge/munge.key
    "${sudo_cmd[@]}" mkdir -p /run/munge /var/log/munge /var/lib/munge
    "${sudo_cmd[@]}" chown munge:munge /run/munge /var/log/munge /var/lib/munge
    "${sudo_cmd[@]}" runuser -u munge -- /usr/sbin/munged --pid-file=/run/munge/munged.pid
    for _ in $(seq 50); do [ -s /run/munge/munged.pid ] && break; sleep 0.1; done
    cp /run/munge/munged.pid "$scratch/munged.pid"
fi

host=$(hostname -s)
cpus=$(nproc)
memory=$(awk '/MemTotal/ { print int($2 / 1024) - 512 }' /proc/meminfo)
if ! scontrol ping 2>/dev/null | grep -q UP; then
    cat >"$conf" <<EOF
ClusterName=orvane-local
SlurmctldHost=$host
SlurmUser=$(id -un)
SlurmdUser=root
AuthType=auth/munge
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
ReturnToService=2
MpiDefault=none
NodeName=$host CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=render Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
    "${sudo_cmd[@]}" slurmctld -f "$conf"
    "${sudo_cmd[@]}" slurmd -f "$conf"
fi
up=
for _ in $(seq 60); do
    state=$(sinfo -h -n "$host" -o %t 2>/dev/null || true)
    case "$state" in idle*|mix*|alloc*) up=1; break ;; esac
    if [[ "$state" == down* || "$state" == drain* ]]; then scontrol update nodename="$host" state=resume >/dev/null 2>&1 || true; fi
    sleep 1
done
if [ -z "$up" ]; then
    echo "slurm-local: the node did not come up; the daemons' logs say:" >&2
    tail -n 5 "$scratch/slurmctld.log" "$scratch/slurmd.log" >&2 || true
    exit 1
fi
echo "slurm-local: one-node cluster up ($host, $cpus CPUs; configuration $conf)"

# Without a manifest: the demo mix as a 40-track catalogue, each row with its own limiter drive.
if [ -z "$manifest" ]; then
    catalogue="$scratch/catalogue"
    if [ ! -f "$catalogue/manifest.csv" ]; then
        mkdir -p "$catalogue/in"
        "$tool" --demo "$catalogue" --quiet >/dev/null 2>&1
        echo "input,output,set" >"$catalogue/manifest.csv.part"
        for i in $(seq -w 1 40); do
            cp "$catalogue/orvane-demo-input.wav" "$catalogue/in/track$i.wav"
            echo "in/track$i.wav,masters/track$i.wav,zav-lim-input-db=$(( 10#$i % 7 ))" >>"$catalogue/manifest.csv.part"
        done
        mv "$catalogue/manifest.csv.part" "$catalogue/manifest.csv"
    fi
    manifest="$catalogue/manifest.csv"
fi
manifest=$(realpath "$manifest")

# Each array task is one shard; its summary and failures land in its own log.
job="$scratch/render.sbatch"
cat >"$job" <<EOF
#!/bin/bash
#SBATCH --job-name=orvane-catalogue
#SBATCH --cpus-per-task=1
#SBATCH --output=$scratch/logs/%A_%a.log
exec "$tool" --manifest "$manifest" --shard "\$SLURM_ARRAY_TASK_ID/$tasks" --jobs 1 --quiet "\$@"
EOF

echo "slurm-local: sbatch --array=0-$((tasks - 1)) ($tasks shards of $manifest)"
started=$(date +%s.%N)
set +e
id=$(sbatch --parsable --wait --array=0-$((tasks - 1)) "$job" "$@")
status=$?
set -e
finished=$(date +%s.%N)
id=${id%%;*}
for log in "$scratch"/logs/"${id}"_*.log; do
    echo "--- $(basename "$log")"
    grep -v -e '^JUCE v' -e 'JUCE Assertion failure in juce_VST3PluginFormat' "$log" | grep -e '^shard ' -e 'error' || true
done
printf "slurm-local: array job %s finished with status %s; sbatch --wait returned after %.1f s\n" "$id" "$status" \
    "$(awk "BEGIN { print $finished - $started }")"
# sbatch --wait polls; the controller's log has when the first task started and the last one ended.
awk -v id="JobId=${id}_" '
    index($0, id) && /sched: Allocate/ && first == "" { first = substr($1, 2, 23) }
    index($0, id) && /_job_complete: .* done/ { last = substr($1, 2, 23) }
    END {
        if (first != "" && last != "") {
            split(substr(first, 12), a, ":"); split(substr(last, 12), b, ":")
            printf "slurm-local: tasks ran from %s to %s: %.1f s\n", first, last, (b[1] * 3600 + b[2] * 60 + b[3]) - (a[1] * 3600 + a[2] * 60 + a[3])
        }
    }' "$scratch/slurmctld.log"

"$tool" --manifest "$manifest" --collect "$@" 2>/dev/null | tail -n 1
