#!/usr/bin/env bash
# Runs one fuzzer for a number of seconds over a working corpus of its own, with the
# seeds committed beside it as a second, read-only corpus. Every seed and regression
# input runs first. Exits non-zero on a crash, a leak, a hang, running out of memory or
# any sanitizer report; the input that caused it is left under <work>/artifacts/.
# With -jobs=N -workers=N the run takes N processes, each logging to <work>/fuzz-<k>.log.
#
# usage: run-fuzzer.sh <fuzzer> <seed folder> <work folder> <seconds> [libFuzzer flags...]
set -euo pipefail

absolute() { (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")"); }

mkdir -p "$3/corpus" "$3/artifacts"
fuzzer=$(absolute "$1") seeds=$(absolute "$2") work=$(absolute "$3") seconds=$4
shift 4

# Beside this script: <name>.flags holds the target's own libFuzzer flags, one a line,
# and <name>.dict its dictionary.
name=$(basename "$fuzzer")
here=$(absolute "$(dirname "$0")/.")
target_flags=()
[[ -f "$here/$name.flags" ]] && mapfile -t target_flags < <(grep -v '^#' "$here/$name.flags")
[[ -f "$here/$name.dict" ]] && target_flags+=(-dict="$here/$name.dict")

# A short allocation context, a small quarantine and no fill of new blocks: each allocation
# then costs a fraction of the defaults, and every report still shows where the fault is.
# Freed memory stays poisoned for the next 2 MB freed, more than two inputs of fuzz_load (some
# 0.8 MB each); a smaller quarantine keeps the buffers in the cache.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:malloc_context_size=3:quarantine_size_mb=2:max_malloc_fill_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# From the work folder, where libFuzzer writes the logs of its jobs.
cd "$work"
rm -f fuzz-*.log
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "${target_flags[@]}" "$@" "$work/corpus" "$seeds" \
    2>&1 | tee run.log || status=${PIPESTATUS[0]}
if [[ $status -ne 0 ]]; then
    echo "$name: finding (exit $status); input kept in $work/artifacts/" >&2
    ls -l "$work/artifacts/" >&2
fi
# One line for the run: executions, executions per second (all processes together), the
# coverage reached, findings (inputs kept).
# A run in jobs repeats each job's log in its own once the job ends: count the jobs' logs alone.
shopt -s nullglob
logs=(fuzz-*.log)
[[ ${#logs[@]} -gt 0 ]] || logs=(run.log)
sum() { cat "${logs[@]}" | grep -o "stat::$1: *[0-9]*" | awk '{s += $2} END {print s + 0}'; }
executions=$(sum number_of_executed_units)
speed=$(sum average_exec_per_sec)
coverage=$(cat "${logs[@]}" | tr '\r' '\n' | grep -o 'cov: [0-9]* ft: [0-9]*' |
    sort -t' ' -k2,2n -k4,4n | tail -1)
findings=$(find "$work/artifacts" -type f | wc -l)
echo "$name: $executions executions, $speed exec/s, ${coverage:-cov: 0 ft: 0}, $findings findings" |
    tee summary
exit $status
