#!/usr/bin/env bash
# Checks the Debian packages as a Debian user takes them: lintian (any error fails), the version,
# the header of the source tree, a symbols file naming exactly the library's exports; then
# installs them, uses them and purges them (tests/packaging/installed_check.sh) in a throwaway
# copy of this machine (tests/packaging/in_overlay.sh). Where that copy cannot be made, on the
# machine itself, only when none of the packages is installed, and purged again: either way the
# machine is left as it was.
#   tests/packaging/check_debs.sh VERSION FILE.changes
set -euo pipefail
version=$1
changes=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fail() { echo "check_debs: $*" >&2; exit 1; }

# The packages the .changes lists, without the debug symbols.
debs=()
while read -r file; do
    debs+=("$(dirname "$changes")/$file")
done < <(sed -n '/^Files:/,/^[^ ]/s/^ .* \([^ ]*\.deb\)$/\1/p' "$changes" | grep -v -- '-dbgsym_')
[ ${#debs[@]} -gt 0 ] || fail "$changes lists no packages"

lintian_log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$lintian_log"' EXIT
# Root or not, the same tags (lintian warns about running as root on its own line).
lintian --fail-on error --display-level ">=pedantic" "$changes" 2>&1 | { grep -v "root privileges" || true; } >"$lintian_log" \
    || { cat "$lintian_log" >&2; fail "lintian finds errors"; }
cat "$lintian_log"

for deb in "${debs[@]}"; do
    [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
done
library=$(printf '%s\n' "${debs[@]}" | grep '/libtqedf[0-9]*_') || fail "no library package"
dev=$(printf '%s\n' "${debs[@]}" | grep '/libtqedf-dev_') || fail "no development package"
dpkg-deb -x "$dev" "$work/dev"
cmp -s "$work/dev/usr/include/tqedf.h" "$source_dir/include/tqedf.h" || fail "the packaged tqedf.h differs from include/tqedf.h"
exports=$(sed -n 's/^ \+\(tqEdf[A-Za-z]*\)$/\1/p' "$source_dir/interface/tqedf.def" | sort | xargs)
symbols=$(dpkg-deb --ctrl-tarfile "$library" | tar -xO ./symbols | sed -n 's/^ \(tqEdf[A-Za-z]*\)@Base .*/\1/p' | sort | xargs)
[ "$symbols" = "$exports" ] || fail "the symbols file names '$symbols', the library exports '$exports'"

mkdir "$work/check"
cp "${debs[@]}" "$here/installed_check.sh" "$work/check/"
cp -r "$source_dir/tests/consumer" "$work/check/consumer"
names=()
for deb in "${debs[@]}"; do names+=("$(basename "$deb")"); done
status=0
"$here/in_overlay.sh" "$work/check" ./installed_check.sh "$version" "${names[@]}" || status=$?
if [ "$status" -eq 125 ]; then
    echo "check_debs: no throwaway copy of the machine here; installing on the machine itself"
    for deb in "${debs[@]}"; do
        package=$(dpkg-deb --field "$deb" Package)
        state=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [ -z "$state" ] || [ "$state" = "unknown ok not-installed" ] \
            || fail "$package is on this machine already ($state): not touching it"
    done
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    (cd "$work/check" && $sudo ./installed_check.sh "$version" "${names[@]}")
elif [ "$status" -ne 0 ]; then
    fail "the installed packages failed their checks"
fi
echo "check_debs: ${names[*]}: lintian $(grep -c '^[EW]:' "$lintian_log" || true) errors or warnings," \
     "symbols of the seven exports"
