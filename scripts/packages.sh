# need_packages PKG...: installs the Debian packages that are missing (apt-get update once).
need_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -z "${TQEDF_APT_UPDATED:-}" ]; then
        echo "  fetching the package lists"
        $sudo apt-get update -qq
        export TQEDF_APT_UPDATED=1
    fi
    # One line per package as it is set up, so that a long install shows its progress.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" \
        | { grep --line-buffered -E '^(Unpacking|Setting up) ' || true; } | sed -u 's/^/  /'
}

# need_architecture ARCH: lets dpkg install packages of a foreign architecture (i386 for the
# 32-bit Wine); the package lists are fetched again after it is added.
need_architecture() {
    dpkg --print-architecture | grep -qx "$1" && return 0
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    echo "adding architecture: $1"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo dpkg --add-architecture "$1"
    unset TQEDF_APT_UPDATED
}
