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
        $sudo apt-get update -qq
        export TQEDF_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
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
