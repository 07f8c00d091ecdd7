#!/usr/bin/env bash
# Measures the library against the limits of this machine and against BioSig, each measure as a
# ratio to its baseline run in the same process, medians of several repetitions. Builds an
# optimised tree in build/bench (-O3, as the library is released; the plain loops the library is
# measured against also with -march=native) and the measuring child for Windows in
# build/bench-windows (run under Wine through the 32-bit DLL, its plain loops built for i686 the
# same way), keeps the generated recordings in build/bench-data (about 2 GB; the 5 GB one of
# the memory measure is made and deleted on the spot), prints the table and writes it as JSON to
# build/bench/results.json. Every file a measure reads is first brought into the same page cache
# state (synced, evicted with posix_fadvise, read once), as the table's first line says. Exits 1
# when a target is missed.
# Arguments go to tqedf_bench: --quick (a subset of the read, write and DLL measures, under a
# minute once built), --repetitions N, --only read|signal|mixed|open|write|close|memory|annotations|edftool|view|dll,
# --no-large. Not part of scripts/test.sh; its smoke mode runs there under ctest.
# scripts/bench.sh --python [ARGS] measures the Python package instead (bench/python_read.py,
# its arguments: --hours, --files, --long-files, --repetitions, --only read|scan...).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
if [ "${1:-}" = "--python" ]; then
    shift
    need_packages cmake ninja-build g++ libcli11-dev nlohmann-json3-dev pybind11-dev python3-dev python3-numpy \
                  python3-pandas python3-distributed python3-mne
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQEDF_BENCH=ON -DTQEDF_PYTHON=ON \
          -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
    cmake --build build/bench -j "$(nproc)" --target tqedf_python edftool tqedf_engine_arrays
    exec env PYTHONPATH="$PWD/build/bench/python" /usr/bin/python3 bench/python_read.py --data build/bench-data/python \
         --edftool build/bench/tools/edftool --engine-arrays build/bench/bench/tqedf_engine_arrays \
         --json build/bench/python-results.json "$@"
fi
need_packages cmake ninja-build g++ pkg-config libbiosig-dev libgtest-dev
need_packages libcli11-dev nlohmann-json3-dev libcpp-httplib-dev  # the tools, configured with the rest

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQEDF_BENCH=ON \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/bench -j "$(nproc)" --target tqedf_bench tqedf_bench_child

# The same child for 32-bit Windows, with the DLL beside it.
need_architecture i386
need_packages g++-mingw-w64-i686-posix wine wine32:i386
cmake -S . -B build/bench-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQEDF_TESTS=OFF --no-warn-unused-cli \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/bench-windows -j "$(nproc)" --target tqedf_bench_child

status=0
build/bench/bench/tqedf_bench --data build/bench-data --json build/bench/results.json \
      --wine-child build/bench-windows/bin/tqedf_bench_child.exe "$@" || status=$?
WINEPREFIX="$PWD/build/bench-windows/wine-prefix" wineserver -k 2>/dev/null || true  # else it idles 10 s
exit "$status"
