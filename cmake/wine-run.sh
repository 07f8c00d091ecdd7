#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and quiet, in a 32-bit prefix inside the build
# tree that holds the program (BUILD/wine-prefix; TQEDF_WINEPREFIX overrides it).
#   wine-run.sh PROGRAM.exe ARGS...
# The first call creates the prefix; concurrent first calls (ctest -j) wait for it on a lock.
# Each call makes sure a Wine server with its services is running, started apart from the
# caller's output: services started by a test would inherit ctest's pipes and hold every
# test open until they quit, and a server started afresh for each test costs seconds. The
# server quits by itself after 10 idle seconds; `WINEPREFIX=... wineserver -k` stops it at once.
set -euo pipefail

build_tree_of() {
    local dir
    dir=$(cd "$(dirname "$1")" && pwd)
    while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ -f "$dir/CMakeCache.txt" ] || { echo "wine-run.sh: $1 is not in a build tree" >&2; exit 2; }
    echo "$dir"
}

export WINEPREFIX=${TQEDF_WINEPREFIX:-$(build_tree_of "$1")/wine-prefix}
export WINEARCH=win32
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY  # console programs need no X server, and Wine opens no window

# Mono and Gecko are left out: no test needs .NET or HTML, and without them the first start
# takes seconds and asks nothing.
create_prefix() {
    [ -f "$WINEPREFIX/.tqedf-ready" ] && return 0
    rm -rf "$WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init </dev/null >/dev/null 2>&1 9>&-
    wineserver -w
    touch "$WINEPREFIX/.tqedf-ready"
}

# wineserver refuses (status 2) to start a second server for the prefix, so this starts at
# most one. Neither it nor the services may keep the lock's descriptor open.
start_server() {
    if wineserver -p10 </dev/null >/dev/null 2>&1 9>&-; then
        wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
    fi
}

mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    create_prefix
    start_server
) 9>"$WINEPREFIX.lock"

exec wine "$@"
