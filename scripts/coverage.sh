#!/usr/bin/env bash
# Which lines of engine/ and interface/ nothing reaches. Builds everything with clang's
# source-based coverage (build/coverage), runs every test suite (the fuzz replays of the seeds and
# kept regressions among them), replays the corpora of the last fuzzing campaign
# (build/fuzz/corpus, when scripts/fuzz.sh has run), and writes
#   build/coverage/summary.txt      lines, functions, regions and branches reached, per file
#   build/coverage/unreached.txt    every line of engine/ and interface/ that nothing ran
#   build/coverage/html/index.html  the sources with each line's count
# and prints the summary. It is for finding untested behaviour, not for a figure to reach.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages cmake ninja-build clang llvm libgtest-dev pkg-config libbiosig-dev biosig-tools python3-mne
need_packages libcli11-dev nlohmann-json3-dev libcpp-httplib-dev

build=build/coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQEDF_BENCH=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate >/dev/null
cmake --build "$build" -j "$(nproc)"

# Every process of a program adds to one of a few profiles of that program (%4m), also when
# several run at once.
profiles=$PWD/$build/profiles
rm -rf "$profiles" "$build/html" "$build/llvm-cov.log"
mkdir -p "$profiles"
export LLVM_PROFILE_FILE="$profiles/%4m.profraw"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure >"$build/ctest.log" 2>&1 \
  || { tail -n 40 "$build/ctest.log"; echo "the tests fail in the coverage build: see $build/ctest.log"; exit 1; }
grep -E "tests passed|tests failed" "$build/ctest.log"
for corpus in build/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    [[ -x $build/fuzz/fuzz_${target}_replay ]] || continue
    echo "replaying the $target corpus ($(find "$corpus" -type f | wc -l) inputs)"
    "$build/fuzz/fuzz_${target}_replay" "$corpus" >/dev/null 2>&1
done
unset LLVM_PROFILE_FILE

llvm-profdata merge -sparse "$profiles"/*.profraw -o "$build/coverage.profdata"
# Every program and library of the build that carries coverage.
objects=()
while IFS= read -r file; do
    if llvm-cov report "$file" -instr-profile="$build/coverage.profdata" >/dev/null 2>&1; then
        objects+=(-object "$file")
    fi
done < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f \( -perm -u+x -o -name '*.so*' \) -print | sort)
sources=("$PWD/engine" "$PWD/interface")
report=(-instr-profile="$build/coverage.profdata" "${objects[@]:1}")

# Its warnings (functions of the same name in several programs, such as main) go to a log.
llvm-cov report "${report[@]}" "${sources[@]}" 2>>"$build/llvm-cov.log" | sed "s|$PWD/||" >"$build/summary.txt"
llvm-cov show "${report[@]}" -format=html -output-dir="$build/html" -show-line-counts-or-regions \
         "${sources[@]}" >/dev/null 2>>"$build/llvm-cov.log"
# "path:line: source" for each line with a count of 0.
llvm-cov show "${report[@]}" -format=text -show-line-counts "${sources[@]}" 2>>"$build/llvm-cov.log" |
    awk -v root="$PWD/" '
        /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(root, "", file); next }
        match($0, /^ *([0-9]+)\| *0\|/) {
            split($0, parts, "|")
            line = parts[1]; gsub(/ /, "", line)
            text = substr($0, index($0, parts[3]))
            print file ":" line ":" text
        }' >"$build/unreached.txt"

cat "$build/summary.txt"
echo
echo "$(wc -l <"$build/unreached.txt") lines of engine/ and interface/ unreached: $build/unreached.txt"
echo "the sources with their counts: $build/html/index.html"
