#!/usr/bin/env bash
# Fuzzes every target with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# (build/fuzz): the reader, the reader with inputs fitted to their declared size, the writer
# through the exports, and the recovery walk of edftool repair.
#
#   scripts/fuzz.sh [MINUTES] [JOBS]   a campaign: every target for MINUTES minutes (default 10)
#                                      with JOBS processes each (default 1), all side by side;
#                                      the corpora grow in build/fuzz/corpus/TARGET and are merged
#                                      (minimised) at the end; the findings of the campaign go to
#                                      build/fuzz/findings/TARGET (emptied when the next one starts)
#   scripts/fuzz.sh --test             the test command's minute: every target for 60 s at once,
#                                      from its seeds and kept regressions alone; fails on a finding
#
# Both print, per target, the executions, the edges and features the corpus covers, and the
# findings (crashes, leaks, sanitizer reports, timeouts, out-of-memory, the targets' own checks).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

usage() {
    echo "usage: scripts/fuzz.sh [MINUTES] [JOBS] | scripts/fuzz.sh --test" >&2
    exit 2
}

mode=campaign
if [[ ${1:-} == --test ]]; then
    mode=test
    shift
    [[ $# -eq 0 ]] || usage
fi
minutes=${1:-10}
jobs=${2:-1}
[[ $minutes =~ ^[0-9]+$ && $jobs =~ ^[0-9]+$ && $minutes -ge 1 && $jobs -ge 1 ]] || usage

need_packages cmake ninja-build clang libclang-rt-14-dev llvm libcli11-dev nlohmann-json3-dev libcpp-httplib-dev

build=build/fuzz
targets=(read read_fitted write repair)
declare -A dictionary=([read]=edf [read_fitted]=edf [write]=write [repair]=edf)
declare -A max_len=([read]=16384 [read_fitted]=16384 [write]=8192 [repair]=16384)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQEDF_SANITIZE=ON -DTQEDF_FUZZ=ON \
      -DTQEDF_TESTS=OFF -DTQEDF_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target make_fuzz_seeds "${targets[@]/#/fuzz_}"
rm -rf "$build/seeds"
"$build/fuzz/make_fuzz_seeds" "$build/seeds"

# The targets make their files in a folder of their own inside TMPDIR: in memory when it can be.
scratch_base=/dev/shm
[[ -d $scratch_base && -w $scratch_base ]] || scratch_base=$PWD/$build
scratch=$(mktemp -d "$scratch_base/tqedf-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
# A finding ends the process with a report. Allocations beyond 1 GiB fail instead of succeeding
# lazily, so that set-ups whose delay line would need gigabytes take the library's refusal path.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=1024
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Seeds and kept regressions, into a corpus folder.
fill_corpus() {
    local target=$1 corpus=$2
    mkdir -p "$corpus"
    cp "$build/seeds/$target"/* "$corpus"/
    find "fuzz/regressions/$target" -type f ! -name '*.md' -exec cp {} "$corpus"/ \;
}

# Runs one target: fuzz_run TARGET SECONDS CORPUS FINDINGS LOG [libFuzzer flags...]
fuzz_run() {
    local target=$1 seconds=$2 corpus=$3 findings=$4 log=$5
    shift 5
    mkdir -p "$findings"
    "$build/fuzz/fuzz_$target" "$corpus" -dict="fuzz/dictionaries/${dictionary[$target]}.dict" \
        -max_len="${max_len[$target]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
        -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$findings/" "$@" >"$log" 2>&1
}

# What the corpus covers: "edges features inputs".
coverage_of() {
    local target=$1 corpus=$2 line
    line=$("$build/fuzz/fuzz_$target" "$corpus" -runs=0 -max_len="${max_len[$target]}" -close_fd_mask=1 2>&1 |
           grep -E '(INITED|DONE) ' | tail -n 1)
    local edges features inputs
    edges=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    inputs=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$line")
    echo "${edges:-0} ${features:-0} ${inputs:-0}"
}

# Executions of a finished run, from its log (a plain run's final stats, or a fork run's last line).
executions_of() {
    local log=$1 count
    count=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)/\1/p' "$log" | tail -n 1)
    [[ -n $count ]] || count=$(sed -n 's/^#\([0-9]*\):* .*/\1/p' "$log" | tail -n 1)
    echo "${count:-0}"
}

findings_in() {
    find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l
}

print_row() {
    printf '%-12s %12s %8s %9s %8s %9s\n' "$@"
}

if [[ $mode == test ]]; then
    base=$build/test
    rm -rf "$base"
    declare -A pid
    for target in "${targets[@]}"; do
        fill_corpus "$target" "$base/corpus/$target"
        fuzz_run "$target" 60 "$base/corpus/$target" "$base/findings/$target" "$base/$target.log" &
        pid[$target]=$!
    done
    failed=()
    for target in "${targets[@]}"; do
        wait "${pid[$target]}" || failed+=("$target")
    done
    print_row target executions edges features inputs findings
    for target in "${targets[@]}"; do
        read -r edges features inputs <<<"$(coverage_of "$target" "$base/corpus/$target")"
        print_row "$target" "$(executions_of "$base/$target.log")" "$edges" "$features" "$inputs" \
                  "$(findings_in "$base/findings/$target")"
    done
    for target in "${failed[@]}"; do
        echo "== fuzz_$target found a fault ($base/$target.log):"
        grep -v '^ *#[0-9]* 0x' "$base/$target.log" | tail -n 40
        ls "$base/findings/$target"
    done
    [[ ${#failed[@]} -eq 0 ]]
    exit
fi

echo "== fuzzing ${targets[*]} for $minutes min each, $jobs process(es) per target"
base=$build
declare -A pid
for target in "${targets[@]}"; do
    rm -rf "$base/findings/$target"  # the findings of this campaign alone
    fill_corpus "$target" "$base/corpus/$target"
    fuzz_run "$target" $((minutes * 60)) "$base/corpus/$target" "$base/findings/$target" "$base/$target.log" \
             -fork="$jobs" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 &
    pid[$target]=$!
done
for target in "${targets[@]}"; do
    wait "${pid[$target]}" || echo "fuzz_$target ended with status $? (see $base/$target.log)"
done
# The corpora minimised: only the inputs that add coverage stay.
for target in "${targets[@]}"; do
    rm -rf "$base/corpus/$target.merged"
    mkdir -p "$base/corpus/$target.merged"
    "$build/fuzz/fuzz_$target" -merge=1 -max_len="${max_len[$target]}" -close_fd_mask=1 \
        "$base/corpus/$target.merged" "$base/corpus/$target" >"$base/$target.merge.log" 2>&1
    rm -rf "$base/corpus/$target"
    mv "$base/corpus/$target.merged" "$base/corpus/$target"
done
print_row target executions edges features inputs findings
total=0
for target in "${targets[@]}"; do
    read -r edges features inputs <<<"$(coverage_of "$target" "$base/corpus/$target")"
    found=$(findings_in "$base/findings/$target")
    total=$((total + found))
    print_row "$target" "$(executions_of "$base/$target.log")" "$edges" "$features" "$inputs" "$found"
done
if [[ $total -gt 0 ]]; then
    echo "findings: build/fuzz/findings/TARGET/ (replay one with build/fuzz/fuzz/fuzz_TARGET FILE)"
    exit 1
fi
