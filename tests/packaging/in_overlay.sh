#!/usr/bin/env bash
# Runs a command as root in a throwaway copy of this machine: a private mount namespace whose
# root is an overlay over /, so that whatever the command installs or removes is gone when it
# ends and the machine stays as it was. FOLDER is copied into it as /tmp/in-overlay first.
#   tests/packaging/in_overlay.sh FOLDER COMMAND ARG...   (COMMAND runs in /tmp/in-overlay)
# Exits with 125 when the overlay cannot be made (no root, or mounts not allowed here).
set -euo pipefail
folder=$(realpath "$1")
shift
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "in_overlay: needs root, or sudo" >&2; exit 125; }
    exec sudo "$0" "$folder" "$@"
fi

unshare --mount true 2>/dev/null || { echo "in_overlay: mounts are not allowed here" >&2; exit 125; }
layers=$(mktemp -d)
trap 'rm -rf "$layers"' EXIT
mkdir "$layers/upper" "$layers/work" "$layers/root"
# The namespace ends with the command, and its mounts with it.
# shellcheck disable=SC2016  # the script expands its own arguments
unshare --mount --propagation private bash -euo pipefail -c '
    layers=$1 folder=$2
    shift 2
    root=$layers/root
    mount -t overlay overlay -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$root" \
        || exit 125
    for fs in dev proc sys; do mount --rbind "/$fs" "$root/$fs"; done
    mount -t tmpfs tmpfs "$root/tmp"
    cp -r "$folder" "$root/tmp/in-overlay"
    cd "$root/tmp/in-overlay"
    exec chroot "$root" /bin/sh -c "cd /tmp/in-overlay && exec \"\$@\"" sh "$@"
' in-overlay "$layers" "$folder" "$@"
