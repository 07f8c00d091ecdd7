#!/usr/bin/env bash
# Installs the Debian packages given with dpkg, uses them as their users would (edftool and its
# man pages; a host built against libtqedf-dev through CMake's find_package and through
# pkg-config, run against libtqedf1 from the system's library path; `import tqedf` when
# python3-tqedf is among them), purges them and checks that nothing of them is left. Run as
# root, where installing is harmless (tests/packaging/in_overlay.sh), from a folder that holds
# the consumer project (tests/consumer) as consumer/.
#   installed_check.sh VERSION FILE.deb...
set -euo pipefail
version=$1
shift
debs=("$@")
fail() { echo "installed_check: $*" >&2; exit 1; }

packages=()
for deb in "${debs[@]}"; do packages+=("$(dpkg-deb --field "$deb" Package)"); done
installed=false
purge() { dpkg --purge "${packages[@]}" >/dev/null; installed=false; }
trap '$installed && purge' EXIT

dpkg -i "${debs[@]}" >/dev/null
installed=true
owned=$(dpkg -L "${packages[@]}" | sort -u)

# Each listing is read whole before it is searched: grep -q stopping early would fail the pipe.
installed_status() {
    local state
    state=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)
    [ "$state" = "unknown ok not-installed" ] || echo "$state"
}
grep -q "libtqedf.so.1 " <<<"$(ldconfig -p)" || fail "the library is not in the loader's cache after the install"
said=$(edftool --version)
[ "$said" = "edftool (tqedf) $version" ] || fail "edftool --version says '$said'"
pages=(edftool)
for command in $(edftool --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z-]*\) .*/\1/p'); do
    pages+=("edftool-$command")
done
for page in "${pages[@]}"; do
    grep -q "^\.SH NAME" <<<"$(zcat "/usr/share/man/man1/$page.1.gz")" || fail "no man page $page(1)"
done

strict="-std=c89 -Wall -Wextra -pedantic -Werror"
cmake -S consumer -B cmake-build -G Ninja -DCMAKE_C_FLAGS="$strict" >/dev/null
cmake --build cmake-build >/dev/null
cmake-build/consumer cmake.edf >/dev/null || fail "the host built through find_package(tqedf) failed"
# shellcheck disable=SC2046,SC2086  # the flags are lists
gcc $strict $(pkg-config --cflags tqedf) consumer/consumer.c -o pkg-config-host $(pkg-config --libs tqedf) -lm
./pkg-config-host pkg-config.edf >/dev/null || fail "the host built through pkg-config failed"
python=""
if [[ " ${packages[*]} " == *" python3-tqedf "* ]]; then
    /usr/bin/python3 -c "import tqedf" || fail "python3 cannot import tqedf"
    python=", import tqedf"
fi

purge
while read -r path; do
    [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after the purge"
done <<<"$owned"
grep -q "libtqedf" <<<"$(ldconfig -p)" && fail "the loader's cache still names libtqedf after the purge"
for package in "${packages[@]}"; do
    [ -z "$(installed_status "$package")" ] || fail "$package is still known to dpkg: $(installed_status "$package")"
done
echo "installed ${packages[*]}: edftool --version and its ${#pages[@]} man pages, a host through find_package" \
     "and one through pkg-config${python}; purged, nothing left"
