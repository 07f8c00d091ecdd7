# shellcheck shell=bash
# copy_checkout DEST: copies the checkout's files into DEST as a fresh clone has them, the
# uncommitted changes included, without any build. Sourced from the repository's top.
copy_checkout() {
    local dest=$1
    rm -rf "$dest"
    mkdir -p "$dest"
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done | xargs -0 cp --parents -t "$dest"
}
