#!/usr/bin/env bash
# Makes the release artifacts in build/artifacts and checks them (tests/packaging/):
#   libtqedf1_VERSION_ARCH.deb, libtqedf-dev_..., edftool_..., python3-tqedf_...   the Debian packages, built from
#                            debian/ by dpkg-buildpackage in a copy of the checkout
#                            (build/package/debian/tqedf), lintian-clean, installed, used and
#                            purged again in a throwaway copy of the machine
#   tqedf-VERSION-win32.zip  tqedf.dll, tqedf.lib, tqedf.dll.a, tqedf.def, the header and HOST.md,
#                            from a build tree of its own (build/package/windows)
# Neither builds the tests. Installs what a fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/checkout_copy.sh
# What debian/control's Build-Depends name, and what the packages are checked with.
need_packages cmake ninja-build g++ pkg-config dpkg-dev debhelper help2man lintian libcli11-dev nlohmann-json3-dev \
              libcpp-httplib-dev dh-python python3-dev pybind11-dev python3-numpy
need_architecture i386
need_packages g++-mingw-w64-i686-posix clang llvm lld wine wine32:i386

jobs=$(nproc)
rm -rf build/artifacts
mkdir -p build/artifacts

echo "== the Debian packages (dpkg-buildpackage in build/package/debian/tqedf, a copy of the checkout)"
version=$(sed -n 's/^#define TQEDF_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' include/tqedf.h | paste -sd.)
rm -rf build/package/debian
copy_checkout build/package/debian/tqedf
(cd build/package/debian/tqedf &&
    DEB_BUILD_OPTIONS="parallel=$jobs noautodbgsym" dpkg-buildpackage -us -uc -b >../build.log 2>&1) \
    || { tail -n 40 build/package/debian/build.log >&2; echo "dpkg-buildpackage failed: build/package/debian/build.log" >&2; exit 1; }
changes=build/package/debian/tqedf_${version}_$(dpkg --print-architecture).changes
tests/packaging/check_debs.sh "$version" "$changes"
debs=$(sed -n '/^Files:/,/^[^ ]/s/^ .* \([^ ]*\.deb\)$/\1/p' "$changes" | xargs)
for deb in $debs; do cp "build/package/debian/$deb" build/artifacts/; done

echo "== the Windows host's zip (build/package/windows, MinGW-w64 i686)"
cmake -S . -B build/package/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DTQEDF_TESTS=OFF -DTQEDF_BENCH=OFF --no-warn-unused-cli >/dev/null
cmake --build build/package/windows -j "$jobs"
(cd build/package/windows && cpack -G ZIP >/dev/null)
zip=tqedf-$version-win32.zip
cp "build/package/windows/$zip" build/artifacts/
export TQEDF_WINEPREFIX=${TQEDF_WINEPREFIX:-$PWD/build/package/wine-prefix}
tests/packaging/check_zip.sh "build/artifacts/$zip" "$version"
WINEPREFIX=$TQEDF_WINEPREFIX wineserver -k 2>/dev/null || true  # else it idles 10 s

echo "== build/artifacts: $debs $zip"
