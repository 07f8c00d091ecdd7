#!/usr/bin/env bash
# Checks the Debian package as a fresh Debian 12 machine takes it, and leaves the machine as it
# found it: nothing is installed. apt-get simulates `apt-get install ./FILE.deb` (its Depends
# resolve against the archive), every library the binaries need is in the package or comes
# from a package its Depends name, and the package, unpacked into a temporary root, runs
# `edftool --version` and a host built against it through pkg-config.
#   tests/packaging/check_deb.sh FILE.deb VERSION
set -euo pipefail
deb=$(realpath "$1")
version=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "check_deb: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tqedf ] || fail "the package is named '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "the package version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "built for '$(field Architecture)'"
depends=$(field Depends)

dpkg-deb -x "$deb" "$root"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$root/usr/lib/$multiarch
for file in usr/bin/edftool usr/include/tqedf.h "usr/lib/$multiarch/libtqedf.so.$version" \
            "usr/lib/$multiarch/pkgconfig/tqedf.pc" "usr/lib/$multiarch/cmake/tqedf/tqedf-config.cmake" \
            usr/share/doc/tqedf/LICENSE usr/share/doc/tqedf/CHANGELOG.md; do
    [ -f "$root/$file" ] || fail "the package holds no /$file"
done
for link in libtqedf.so.${version%%.*} libtqedf.so; do
    [ -L "$libdir/$link" ] || fail "the package holds no link $link"
done
cmp -s "$root/usr/include/tqedf.h" "$source_dir/include/tqedf.h" || fail "the packaged tqedf.h differs from include/tqedf.h"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | grep -qx "libtqedf ${version%%.*} tqedf (>= $version)" \
    || fail "the shlibs file does not name libtqedf ${version%%.*}"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -qx "[[:space:]]*ldconfig" \
    || fail "the postinst script does not run ldconfig"

# The package each needed library comes from, as dpkg knows its path (with or without /usr).
owner_of() {
    local path=$1 owner
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null) \
        || fail "no package holds $path"
    echo "${owner%%:*}"
}
covered=()
for binary in usr/bin/edftool "usr/lib/$multiarch/libtqedf.so.$version"; do
    # The libraries it names itself: the packages of those bring what they need in turn.
    direct=" $(objdump -p "$root/$binary" | awk '$1 == "NEEDED" {print $2}' | xargs) "
    while read -r needed path; do
        [[ $direct == *" $needed "* ]] || continue
        [ -e "$libdir/$needed" ] && continue  # in the package itself
        [ -n "$path" ] || fail "/$binary needs $needed, which this machine does not have"
        package=$(owner_of "$(realpath "$path")")
        [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] \
            || fail "/$binary needs $needed from $package, which Depends ($depends) does not name"
        covered+=("$needed")
    done < <(LD_LIBRARY_PATH=$libdir ldd "$root/$binary" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}')
done

apt-get install --simulate "$deb" 2>&1 | grep -q "^Inst tqedf ($version" \
    || fail "apt-get install would not install it: $(apt-get install --simulate "$deb" 2>&1 | tail -n 3)"

said=$(LD_LIBRARY_PATH=$libdir "$root/usr/bin/edftool" --version)
[ "$said" = "edftool (tqedf) $version" ] || fail "the packaged edftool --version says '$said'"

export PKG_CONFIG_LIBDIR=$libdir/pkgconfig  # this package's tqedf.pc and no other
# shellcheck disable=SC2046  # pkg-config gives a list of flags
gcc -std=c89 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags tqedf) "$source_dir/tests/consumer/consumer.c" \
    -o "$root/consumer" $(pkg-config --libs tqedf) -lm
said=$(LD_LIBRARY_PATH=$libdir "$root/consumer" "$root/recording.edf") || fail "the host built against the package failed: $said"

echo "check_deb: $(basename "$deb"): Depends '$depends' cover $(printf "%s\n" "${covered[@]}" | sort -u | xargs); apt-get would install it;" \
     "unpacked, edftool --version and a host built through pkg-config run"
