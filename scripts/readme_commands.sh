#!/usr/bin/env bash
# Runs every command the README shows, as a newcomer would on a fresh clone, so that the README
# cannot drift from what works: the ```sh blocks in order in one shell (what one block sets, the
# next sees), the ```python blocks with /usr/bin/python3, in a copy of the checkout's files in
# build/readme/checkout (scripts/demo.sh there builds from scratch).
# In the README's source, an HTML comment just before a block says what to do with it instead:
#   <!-- readme-commands: not run (why) -->   the block is shown only (the test command itself)
#   <!-- readme-commands: file NAME -->       the block is a file the commands after it use
# Blocks without a language (sample output) are shown only.
#   scripts/readme_commands.sh    (TQEDF_JOBS=N is handed on to scripts/demo.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/checkout_copy.sh
work=$PWD/build/readme
rm -rf "$work"
copy_checkout "$work/checkout"

# The blocks, each as a file of its own: NNN.sh, NNN.py, or the file a marker names.
awk -v out="$work" '
    /^<!-- readme-commands: / {
        marker = $0; sub(/^<!-- readme-commands: /, "", marker); sub(/ *-->$/, "", marker); next
    }
    /^```/ && !inside {
        inside = 1; lang = substr($0, 4); line = NR; file = ""
        if (marker ~ /^file /) file = out "/checkout/" substr(marker, 6)
        else if (marker !~ /^not run/ && lang == "sh") file = sprintf("%s/%03d.sh", out, NR)
        else if (marker !~ /^not run/ && lang == "python") file = sprintf("%s/%03d.py", out, NR)
        else if (marker != "" && marker !~ /^not run/) { print "README.md:" NR ": unknown marker: " marker > "/dev/stderr"; exit 1 }
        else if (lang == "sh" || lang == "python") print "README.md:" NR ": a " lang " block, " marker
        marker = ""; next
    }
    /^```/ && inside { inside = 0; next }
    inside && file != "" { print > file }
    !inside && !/^[[:space:]]*$/ { marker = "" }
' README.md

# One shell for every block, in the order the README shows them.
script=$work/commands.sh
blocks=0
{
    echo "set -euo pipefail"
    for block in "$work"/[0-9]*.*; do
        [ -e "$block" ] || continue
        name=$(basename "$block")
        echo "echo '== README.md:${name%%.*}'"
        blocks=$((blocks + 1))
        case $name in
            *.sh) cat "$block" ;;
            *.py) echo "/usr/bin/python3 '$block'" ;;  # Debian's interpreter, whatever else is on PATH
        esac
    done
} >"$script"
cd "$work/checkout"
bash "$script"
echo "== the README's commands ran: $blocks blocks"
