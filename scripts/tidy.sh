#!/usr/bin/env bash
# Static analysis of the library and edftool: clang-tidy 14 with the checks of .clang-tidy
# (bugprone, cert, performance, clang-analyzer; the ones switched off are named there with their
# reasons) over every source of engine/, interface/ and tools/ and the project headers they
# include, side by side. Any finding fails it; the findings are listed, then counted by check.
#
#   scripts/tidy.sh [JOBS]   JOBS clang-tidy processes at once (default: one per core)
#
# The compile commands come from a build tree of its own (build/tidy, configured with clang,
# never built): those of the engine, the shared library and edftool, each source once.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

jobs=${1:-$(nproc)}
[[ $jobs =~ ^[0-9]+$ && $jobs -ge 1 ]] || { echo "usage: scripts/tidy.sh [JOBS]" >&2; exit 2; }

need_packages cmake ninja-build clang clang-tidy-14 python3 libcli11-dev nlohmann-json3-dev libcpp-httplib-dev

build=build/tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTQEDF_TESTS=OFF -DTQEDF_BENCH=OFF >/dev/null

# The fuzz targets compile the interface and edftool a second time; analysing those copies
# would only repeat every finding.
mkdir -p "$build/analysed"
python3 - "$build/compile_commands.json" "$build/analysed/compile_commands.json" <<'EOF'
import json, os, re, sys
commands = json.load(open(sys.argv[1]))
ours = re.compile(r" -o (tools/)?CMakeFiles/(tqedf_engine|tqedf|tqedf_repair|edftool)\.dir/")
build = os.path.abspath(os.path.dirname(sys.argv[1]))  # sources made by the build: not ours to analyse
kept = [c for c in commands if ours.search(c["command"]) and not os.path.abspath(c["file"]).startswith(build + os.sep)]
if not kept:
    sys.exit("no compile commands of the engine, the library or edftool in " + sys.argv[1])
json.dump(kept, open(sys.argv[2], "w"), indent=1)
EOF
sources=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' \
                  "$build/analysed/compile_commands.json")

status=0
run-clang-tidy-14 -p "$build/analysed" -j "$jobs" -quiet \
                  -header-filter="^$PWD/(engine|interface|tools|include)/" \
    > "$build/clang-tidy.log" 2>&1 || status=$?
# A header's finding comes once for every source that includes it; each is listed once.
sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" \
    | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' \
    | sed -e "s|^$PWD/||" -e 's/,-warnings-as-errors\]$/]/' | sort -u \
    > "$build/findings.txt" || true
findings=$(wc -l < "$build/findings.txt")

if [ "$findings" -gt 0 ]; then
    cat "$build/findings.txt"
    echo "findings by check:"
    grep -oE '\[[A-Za-z0-9.,-]+\]$' "$build/findings.txt" | tr -d '[]' | sort | uniq -c | sort -rn
    echo "static analysis: $findings findings in $sources sources (the full output: $build/clang-tidy.log)"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | tail -n 40
    echo "static analysis: clang-tidy failed (exit $status) without a finding it could name"
    exit 1
fi
echo "analysed: $sources sources, no findings"
