#!/usr/bin/env bash
# Checks that no layer includes a layer above it:
#   platform/ includes nothing of shared/, player/ or station/;
#   shared/   includes nothing of player/ or station/;
#   player/ and station/ never include each other;
#   inside player/, the subsystems keep their order (player_order below,
#   from the bottom): a subsystem includes only those below it, and the base
#   at player/'s root (state.h, version.h) includes none of them.
# Prints file:line and the include for each offence; exits 1 when there is one.
# Run from anywhere; the tree checked is the one this script lives in, or the
# folder given as the first argument.
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || exit 2

bad=0
# check LAYER FORBIDDEN [RULE] [FILES...]: no file of LAYER (or only FILES, when
# given) includes a path starting with one of FORBIDDEN (an alternation).
check() {
    local layer=$1 forbidden=$2 rule=${3:-} hits
    shift 3 2>/dev/null || shift $#
    [ -d "$layer" ] || return 0
    if [ $# -gt 0 ]; then
        hits=$(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($forbidden)/" "$@")
    else
        hits=$(grep -rnE --include='*.h' --include='*.cpp' \
            "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($forbidden)/" "$layer")
    fi
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do
            local file=${hit%%:*} rest=${hit#*:}
            local line=${rest%%:*} text=${rest#*:}
            echo "$file:$line: $layer/ must not include ${text#"${text%%[![:space:]]*}"}${rule:+ ($rule)}"
        done <<<"$hits"
        bad=1
    fi
}

check platform 'shared|player|station'
check shared 'player|station'
check station 'player'
check player 'station'

# The player's subsystems, from the bottom. settings/ holds the settings files
# and values every subsystem reads; startup/ (start-up and the main window) is
# on top. A call that must go up goes through a hooks struct of the lower
# subsystem that start-up installs (CONTRIBUTING.md, "Seams").
player_order=(settings library selection schedule playout requests recorder startup)
order_list=${player_order[*]}
order_text="order from the bottom: ${order_list// /, }; a subsystem includes only those below it"
for ((i = 0; i < ${#player_order[@]}; i++)); do
    sub=${player_order[$i]}
    above=$(IFS='|'; echo "${player_order[*]:$((i + 1))}")
    [ -n "$above" ] && check "player/$sub" "player/($above)" "$order_text"
done
# The base at player/'s root is below every subsystem.
shopt -s nullglob
base=(player/*.h player/*.cpp)
shopt -u nullglob
all=$(IFS='|'; echo "${player_order[*]}")
[ ${#base[@]} -gt 0 ] && check player "player/($all)" "player/'s root is the base below every subsystem" "${base[@]}"
# A folder of player/ that is not in the order has no place in it yet.
for dir in player/*/; do
    sub=${dir%/}
    sub=${sub#player/}
    case " ${player_order[*]} " in
    *" $sub "*) ;;
    *)
        echo "player/$sub/: not in the order of player's subsystems (scripts/check_layers.sh, player_order)"
        bad=1
        ;;
    esac
done

# Inside station/: the station manager's engines include no window (what
# they need of one is an entry of their view), and the broadcaster reaches
# the station manager's windows only through its hooks (enc_rep_link.cpp); the
# stream's state goes through station/state.h. A window is a header declaring
# a FormOf<...>.
# forbid RULE PATTERN FILES...: no file includes a path matching PATTERN (an ERE).
forbid() {
    local rule=$1 pattern=$2 hits
    shift 2
    [ $# -gt 0 ] || return 0
    hits=$(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)[>\"]" "$@")
    if [ -n "$hits" ]; then
        while IFS= read -r hit; do
            local file=${hit%%:*} rest=${hit#*:}
            local line=${rest%%:*} text=${rest#*:}
            echo "$file:$line: must not include ${text#"${text%%[![:space:]]*}"} ($rule)"
        done <<<"$hits"
        bad=1
    fi
}
shopt -s nullglob
station_windows=$(grep -l 'FormOf<' station/*/*.h | sed 's/[.]/[.]/g' | paste -sd'|' -)
manager_windows=$(grep -l 'FormOf<' station/manager/*.h | sed 's/[.]/[.]/g' | paste -sd'|' -)
engines=()
for e in transfer_engine request_pass web_update web_cycle player_chain station_info_tab; do
    for f in "station/manager/$e.h" "station/manager/$e.cpp"; do [ -f "$f" ] && engines+=("$f"); done
done
[ -n "$station_windows" ] &&
    forbid "an engine reaches a window only through its view" "$station_windows" "${engines[@]}"
broadcaster=()
for f in station/broadcast/*.h station/broadcast/*.cpp; do
    [ "$f" != station/broadcast/enc_rep_link.cpp ] && broadcaster+=("$f")
done
[ -n "$manager_windows" ] &&
    forbid "the broadcaster reaches the station manager's windows only through station/broadcast/enc_rep_link.h" \
        "$manager_windows" "${broadcaster[@]}"
shopt -u nullglob

if [ $bad -ne 0 ]; then
    echo "Layering broken: platform/ -> shared/ -> player/ and station/ (which never include each other); inside player/: ${player_order[*]}. See CONTRIBUTING.md."
    exit 1
fi
echo "Layers hold."
