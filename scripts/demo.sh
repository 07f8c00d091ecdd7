#!/usr/bin/env bash
# The main job: on a fresh Debian machine, install what is missing, build everything, record a
# demo through the library's exports as a recorder host would, show what is in it and draw it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages cmake ninja-build g++ libgtest-dev pkg-config libbiosig-dev biosig-tools \
              libcli11-dev nlohmann-json3-dev libcpp-httplib-dev

echo "== configuring build/release"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
echo "== building the library, edftool and the tests in build/release ($(nproc) jobs)"
cmake --build build/release -j "$(nproc)"

tool=build/release/tools/edftool
mkdir -p out
echo "== recording out/demo.edf through the library"
# --force: each run makes the demo afresh, replacing the one of the run before.
"$tool" record out/demo.edf --force --seconds 60 --channels 6
echo
echo "== edftool info out/demo.edf"
"$tool" info out/demo.edf
echo
echo "== edftool annotations out/demo.edf"
"$tool" annotations out/demo.edf
echo
"$tool" plot out/demo.edf -o out/demo.svg --force
"$tool" plot out/demo.edf -o out/demo-detail.svg --force --from 23 --to 29
echo "== drawn: out/demo.svg (all 60 s) and out/demo-detail.svg (23-29 s); open them in a browser"
