#!/usr/bin/env bash
# Builds and runs every test: an optimised build, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer, static analysis with clang-tidy, a minute of
# fuzzing every target, the 32-bit Windows DLL and its tests under Wine, the README's commands
# and the release artifacts. Installs what a fresh machine lacks. The last line says what passed in each step,
# or in which step it stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages cmake ninja-build g++ clang libclang-rt-14-dev llvm libgtest-dev pkg-config libbiosig-dev biosig-tools
need_packages python3-mne  # an independent reader the interop tests compare with
need_packages strace  # the sync tests trace the system calls of a writer and of a repair
need_packages libcli11-dev nlohmann-json3-dev libcpp-httplib-dev  # edftool
need_packages pybind11-dev python3-dev python3-numpy python3-pandas python3-distributed python3-pytest python3-matplotlib  # the Python package
need_packages chromium chromium-driver python3-selenium  # the browser test of edftool view

jobs=$(nproc)

# Each step starts with `step NAME` and adds what passed in it to `passed`.
passed=()
current_step="the start"
step() { current_step=$1; echo "== $1"; }
tests_in() { ctest --test-dir "$1" -N | sed -n 's/^Total Tests: //p'; }
summary() {
    local status=$? joined
    joined=$(printf '; %s' "${passed[@]}")
    joined=${joined#; }
    if [ "$status" -eq 0 ]; then
        echo "== passed: $joined"
    else
        echo "== FAILED in: $current_step${joined:+ (passed before it: $joined)}"
    fi
}
trap summary EXIT

step "optimised build (g++)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQEDF_PYTHON=ON \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
passed+=("optimised build: $(tests_in build/release) tests")

step "edftool view in a browser (headless Chromium, Selenium)"
/usr/bin/python3 tests/browser/view_test.py build/release/tools/edftool build/release/tests/view_test_recording build/browser
passed+=("browser: edftool view, screenshot build/browser/view.png")

step "sanitizer build (clang, ASan + UBSan)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQEDF_SANITIZE=ON -DTQEDF_PYTHON=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/sanitize -j "$jobs"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
passed+=("sanitizer build: $(tests_in build/sanitize) tests")

step "static analysis (clang-tidy 14: bugprone, cert, performance, clang-analyzer)"
# Over the library and edftool; any finding fails the script (the checks: .clang-tidy).
scripts/tidy.sh "$jobs" | tee build/tidy.log
passed+=("static analysis: $(sed -n 's/^analysed: //p' build/tidy.log)")

step "fuzzing every target (clang libFuzzer, ASan + UBSan, 60 s each, side by side)"
# Any crash, leak, sanitizer report or finding of a target's own checks fails the script.
mkdir -p build
scripts/fuzz.sh --test | tee build/fuzz-test.log
passed+=("fuzzing: $(awk '$1 ~ /^(read|read_fitted|write|repair)$/ {n++; e+=$2} END {print n " targets, " e}' build/fuzz-test.log) inputs in 60 s, no fault")

step "Windows DLL (MinGW-w64 i686, the tests under Wine)"
need_architecture i386
need_packages g++-mingw-w64-i686-posix googletest wine wine32:i386
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DTQEDF_LINUX_FIXED_RECORDING="$PWD/build/release/tests/windows/fixed_recording" >/dev/null
cmake --build build/windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure -j "$jobs"
passed+=("Windows DLL: $(tests_in build/windows) tests under Wine")

step "the README's commands (in a fresh copy of the checkout, the demo first)"
TQEDF_JOBS=$jobs scripts/readme_commands.sh | tee build/readme-commands.log
passed+=("README: $(sed -n "s/^== the README's commands ran: //p" build/readme-commands.log) run")

step "release artifacts (the Debian packages, installed and purged in a throwaway copy of the machine, and the Windows host's zip, checked)"
TQEDF_WINEPREFIX="$PWD/build/windows/wine-prefix" scripts/package.sh
passed+=("release artifacts: $(cd build/artifacts && ls | xargs) checked")
WINEPREFIX="$PWD/build/windows/wine-prefix" wineserver -k 2>/dev/null || true  # else it idles 10 s
