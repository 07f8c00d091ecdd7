#!/usr/bin/env bash
# The main job: on a fresh Debian machine, install what is missing, build the library and
# edftool (nothing else: no tests, benchmarks or fuzz targets), record a demo through the
# library's exports as a recorder host would, show what is in it and draw it.
# One line per stage; a stage's own output is shown only when it fails.
#   scripts/demo.sh            (TQEDF_JOBS=N: build with N jobs, all cores by default)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages cmake ninja-build g++ pkg-config libcli11-dev nlohmann-json3-dev libcpp-httplib-dev

build=build/demo
jobs=${TQEDF_JOBS:-$(nproc)}
mkdir -p "$build"
log=$build/demo-stage.log

# stage TEXT COMMAND...: runs the command quietly, its output kept in $log and shown on failure.
stage() {
    local text=$1 started=$SECONDS
    shift
    printf '== %s ... ' "$text"
    if "$@" >"$log" 2>&1; then
        echo "done ($((SECONDS - started)) s)"
    else
        echo "FAILED"
        cat "$log" >&2
        exit 1
    fi
}

stage "configuring $build" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
          -DTQEDF_TESTS=OFF -DTQEDF_BENCH=OFF -DTQEDF_FUZZ=OFF
stage "building the library and edftool ($jobs jobs)" \
    cmake --build "$build" -j "$jobs" --target tqedf edftool

tool=$build/tools/edftool
mkdir -p out
# --force: each run makes the demo afresh, replacing the one of the run before.
stage "recording out/demo.edf through the library" \
    "$tool" record out/demo.edf --force --seconds 60 --channels 6
echo
echo "== edftool info out/demo.edf"
"$tool" info out/demo.edf
echo
echo "== edftool annotations out/demo.edf"
"$tool" annotations out/demo.edf
echo
stage "drawing out/demo.svg (all 60 s) and out/demo-detail.svg (23-29 s)" \
    sh -c "'$tool' plot out/demo.edf -o out/demo.svg --force &&
           '$tool' plot out/demo.edf -o out/demo-detail.svg --force --from 23 --to 29"
echo "   open them in a browser"
