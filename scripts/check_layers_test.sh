#!/usr/bin/env bash
# Tests scripts/check_layers.sh: it holds on the real tree (the first argument,
# or the tree this script lives in), and on a small copy it fails for an
# include that runs up the order of player's subsystems, naming the file, the
# line, the include and the rule.
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
script="$root/scripts/check_layers.sh"
fail=0
problem() {
    echo "FAIL: $*"
    fail=1
}

if ! out=$("$script" "$root" 2>&1); then
    problem "the real tree breaks the layering:"
    echo "$out"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A small tree in order: each subsystem includes the one below it, and the
# base at player/'s root only itself.
order=(settings library selection schedule playout requests recorder startup)
mkdir -p "$tmp/scripts" "$tmp/platform" "$tmp/shared"
cp "$script" "$tmp/scripts/"
mkdir -p "$tmp/player"
printf '#pragma once\n' >"$tmp/player/state.h"
printf '#include "player/state.h"\n' >"$tmp/player/state.cpp"
for ((i = 0; i < ${#order[@]}; i++)); do
    mkdir -p "$tmp/player/${order[$i]}"
    {
        printf '#include "player/state.h"\n'
        [ "$i" -gt 0 ] && printf '#include "player/%s/part.h"\n' "${order[$((i - 1))]}"
    } >"$tmp/player/${order[$i]}/part.cpp"
    printf '#pragma once\n' >"$tmp/player/${order[$i]}/part.h"
done
if ! out=$("$tmp/scripts/check_layers.sh" "$tmp" 2>&1); then
    problem "a tree in order is refused:"
    echo "$out"
fi

# expect_refused FILE LINE INCLUDE RULE: planting INCLUDE as line LINE of FILE
# makes the check fail and name FILE:LINE, the include and the rule.
expect_refused() {
    local file=$1 line=$2 include=$3 rule=$4 saved out
    saved=$(cat "$tmp/$file" 2>/dev/null)
    printf '%s\n#include "%s"\n' "$saved" "$include" >"$tmp/$file"
    if out=$("$tmp/scripts/check_layers.sh" "$tmp" 2>&1); then
        problem "$file including $include passes the check"
    else
        grep -qF "$file:$line: " <<<"$out" || problem "the check does not name $file:$line: $out"
        grep -qF "$include" <<<"$out" || problem "the check does not name the include $include: $out"
        grep -qF "$rule" <<<"$out" || problem "the check does not give the rule '$rule': $out"
    fi
    printf '%s\n' "$saved" >"$tmp/$file"
}

expect_refused player/playout/part.cpp 3 player/startup/part.h "player/playout/ must not include"
expect_refused player/library/part.cpp 3 player/requests/part.h "a subsystem includes only those below it"
expect_refused player/settings/part.cpp 2 player/library/part.h "player/settings/ must not include"
expect_refused player/recorder/part.cpp 3 player/startup/part.h "player/recorder/ must not include"
expect_refused player/state.cpp 2 player/selection/part.h "base below every subsystem"
expect_refused player/schedule/part.h 2 player/playout/part.h "player/schedule/ must not include"

# A folder of player/ outside the order is refused too.
mkdir -p "$tmp/player/extra"
if out=$("$tmp/scripts/check_layers.sh" "$tmp" 2>&1) || ! grep -qF "player/extra/" <<<"$out"; then
    problem "a folder outside the order is not refused: $out"
fi

[ $fail -eq 0 ] && echo "The layering check holds the order."
exit $fail
