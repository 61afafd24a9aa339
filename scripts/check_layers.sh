#!/usr/bin/env bash
# Checks that no layer includes a layer above it:
#   platform/ includes nothing of shared/, player/ or station/;
#   shared/   includes nothing of player/ or station/;
#   player/ and station/ never include each other.
# Prints file:line and the include for each offence; exits 1 when there is one.
# Run from anywhere; the tree checked is the one this script lives in, or the
# folder given as the first argument.
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || exit 2

bad=0
check() {
    local layer=$1 forbidden=$2
    [ -d "$layer" ] || return 0
    local hits
    hits=$(grep -rnE --include='*.h' --include='*.cpp' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($forbidden)/" "$layer")
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do
            local file=${hit%%:*} rest=${hit#*:}
            local line=${rest%%:*} text=${rest#*:}
            echo "$file:$line: $layer/ must not include ${text#"${text%%[![:space:]]*}"}"
        done <<<"$hits"
        bad=1
    fi
}

check platform 'shared|player|station'
check shared 'player|station'
check station 'player'
check player 'station'

if [ $bad -ne 0 ]; then
    echo "Layering broken: platform/ -> shared/ -> player/ and station/ (which never include each other). See CONTRIBUTING.md."
    exit 1
fi
echo "Layers hold."
