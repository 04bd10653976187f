#!/usr/bin/env bash
# Runs one fuzzer for a number of seconds over a working corpus of its own, with the
# seeds committed beside it as a second, read-only corpus. Every seed and regression
# input runs first. Exits non-zero on a crash, a leak, a hang, running out of memory or
# any sanitizer report; the input that caused it is left under <work>/artifacts/.
#
# usage: run-fuzzer.sh <fuzzer> <seed folder> <work folder> <seconds> [libFuzzer flags...]
set -euo pipefail

fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4

mkdir -p "$work/corpus" "$work/artifacts"
# Beside this script: <name>.flags holds the target's own libFuzzer flags, one a line,
# and <name>.dict its dictionary.
name=$(basename "$fuzzer")
here=$(dirname "$0")
target_flags=()
[[ -f "$here/$name.flags" ]] && mapfile -t target_flags < <(grep -v '^#' "$here/$name.flags")
[[ -f "$here/$name.dict" ]] && target_flags+=(-dict="$here/$name.dict")

# A short allocation context, a small quarantine and no fill of new blocks: each allocation
# then costs a fraction of the defaults, and every report still shows where the fault is.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:malloc_context_size=3:quarantine_size_mb=16:max_malloc_fill_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "${target_flags[@]}" "$@" "$work/corpus" "$seeds" \
    2>&1 | tee "$work/run.log" || status=${PIPESTATUS[0]}
if [[ $status -ne 0 ]]; then
    echo "$name: finding (exit $status); input kept in $work/artifacts/" >&2
    ls -l "$work/artifacts/" >&2
fi
# One line for the run: executions, executions per second, findings (inputs kept).
executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/run.log" | awk '{s += $2} END {print s + 0}')
speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/run.log" | awk '{s += $2} END {print s + 0}')
findings=$(find "$work/artifacts" -type f | wc -l)
echo "$name: $executions executions, $speed exec/s, $findings findings" | tee "$work/summary"
exit $status
