#!/usr/bin/env bash
# Checks the Windows host's zip as a host engineer takes it: the files HOST.md names, the
# header of the source tree, the DLL's export and import tables, and two hosts built from the
# zip alone and run under Wine beside its DLL: one compiled by MinGW and linked against
# tqedf.dll.a, one CMake project that finds the zip's package through CMAKE_PREFIX_PATH, and one
# compiled for the MSVC target and linked by lld-link against tqedf.lib.
#   tests/packaging/check_zip.sh FILE.zip VERSION
# Wine runs in TQEDF_WINEPREFIX (see cmake/wine-run.sh).
set -euo pipefail
zip=$(realpath "$1")
version=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "check_zip: $*" >&2; exit 1; }
[ -n "${TQEDF_WINEPREFIX:-}" ] || fail "TQEDF_WINEPREFIX must name the Wine prefix to run the hosts in"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
top=$work/tqedf-$version-win32
for file in HOST.md LICENSE CHANGELOG.md bin/tqedf.dll include/tqedf.h lib/tqedf.dll.a lib/tqedf.lib lib/tqedf.def \
            lib/cmake/tqedf/tqedf-config.cmake lib/pkgconfig/tqedf.pc; do
    [ -f "$top/$file" ] || fail "the zip holds no tqedf-$version-win32/$file"
done
cmp -s "$top/include/tqedf.h" "$source_dir/include/tqedf.h" || fail "the zip's tqedf.h differs from include/tqedf.h"
for table in exports imports; do
    cmake -DOBJDUMP=i686-w64-mingw32-objdump -DDLL="$top/bin/tqedf.dll" -DTABLE=$table \
          -P "$source_dir/tests/windows/check_dll_tables.cmake" >/dev/null || fail "the zip's DLL fails its $table check"
done

warnings=(-std=c89 -Wall -Wextra -pedantic -Werror)
strict=("${warnings[@]}" -I"$top/include")
i686-w64-mingw32-gcc-posix "${strict[@]}" "$source_dir/tests/consumer/consumer.c" -L"$top/lib" -ltqedf \
    -o "$top/bin/mingw_host.exe"
clang --target=i686-pc-windows-msvc -ffreestanding -O2 "${strict[@]}" -c "$source_dir/tests/packaging/msvc_host.c" \
    -o "$work/msvc_host.obj"
lld-link /nologo /entry:msvc_host_entry /subsystem:console /nodefaultlib "$work/msvc_host.obj" "$top/lib/tqedf.lib" \
    /out:"$top/bin/msvc_host.exe"

# A CMake host project cross-built with the project's toolchain file finds the zip's package
# through CMAKE_PREFIX_PATH, as HOST.md says.
cmake -S "$source_dir/tests/consumer" -B "$work/cmake-host" -G Ninja -DCMAKE_PREFIX_PATH="$top" \
      -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake" -DCMAKE_C_FLAGS="${warnings[*]}" >/dev/null \
    || fail "a CMake host project does not find the zip's package through CMAKE_PREFIX_PATH"
cmake --build "$work/cmake-host" >/dev/null
cp "$work/cmake-host/consumer.exe" "$top/bin/cmake_host.exe"

cd "$work"
said=$("$source_dir/cmake/wine-run.sh" "$top/bin/mingw_host.exe" mingw_host.edf) \
    || fail "the MinGW host linked against tqedf.dll.a failed: $said"
said=$("$source_dir/cmake/wine-run.sh" "$top/bin/cmake_host.exe" cmake_host.edf) \
    || fail "the CMake host found through CMAKE_PREFIX_PATH failed: $said"
"$source_dir/cmake/wine-run.sh" "$top/bin/msvc_host.exe" || fail "the MSVC host linked against tqedf.lib failed (check $?)"
echo "check_zip: $(basename "$zip"): the files of HOST.md, the seven exports, system imports only;" \
     "a MinGW host (tqedf.dll.a), one found through CMAKE_PREFIX_PATH and an MSVC host (tqedf.lib)" \
     "record and read back under Wine"
