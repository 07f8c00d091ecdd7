#!/usr/bin/env bash
# Makes the release artifacts in build/artifacts and checks them (tests/packaging/):
#   tqedf_VERSION_ARCH.deb   the library, header, CMake and pkg-config files and edftool, for
#                            Debian 12: apt-get install ./tqedf_VERSION_ARCH.deb
#   tqedf-VERSION-win32.zip  tqedf.dll, tqedf.lib, tqedf.dll.a, tqedf.def, the header and HOST.md
# Each comes from a build tree of its own (build/package/linux, installed under /usr, and
# build/package/windows), without the tests. Installs what a fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages cmake ninja-build g++ pkg-config dpkg-dev file libcli11-dev nlohmann-json3-dev libcpp-httplib-dev
need_architecture i386
need_packages g++-mingw-w64-i686-posix clang llvm lld wine wine32:i386

jobs=$(nproc)
rm -rf build/artifacts
mkdir -p build/artifacts

echo "== the Debian package (build/package/linux, installed under /usr)"
cmake -S . -B build/package/linux -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DTQEDF_TESTS=OFF -DTQEDF_BENCH=OFF -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/package/linux -j "$jobs"
# The version as the build took it from include/tqedf.h.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/linux/CMakeCache.txt)
(cd build/package/linux && cpack -G DEB >/dev/null)
deb=tqedf_${version}_$(dpkg --print-architecture).deb
cp "build/package/linux/$deb" build/artifacts/
tests/packaging/check_deb.sh "build/artifacts/$deb" "$version"

echo "== the Windows host's zip (build/package/windows, MinGW-w64 i686)"
cmake -S . -B build/package/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DTQEDF_TESTS=OFF --no-warn-unused-cli >/dev/null
cmake --build build/package/windows -j "$jobs"
(cd build/package/windows && cpack -G ZIP >/dev/null)
zip=tqedf-$version-win32.zip
cp "build/package/windows/$zip" build/artifacts/
export TQEDF_WINEPREFIX=${TQEDF_WINEPREFIX:-$PWD/build/package/wine-prefix}
tests/packaging/check_zip.sh "build/artifacts/$zip" "$version"
WINEPREFIX=$TQEDF_WINEPREFIX wineserver -k 2>/dev/null || true  # else it idles 10 s

echo "== build/artifacts: $deb, $zip"
