#!/usr/bin/env bash
# Measures the processor time snv1 takes while it plays on its own: a fresh
# demonstration install folder (snvdemo: a library of generated tones and the
# automatic start), snv1 started on it and left playing with the jukebox page
# shown, for N minutes each case. Prints the CPU time of snv1 and its children
# (the web engine's processes) as a percentage of one core over the measured
# time, and the load average at the end. The first 30 seconds (start-up,
# loading) are not measured. The cases:
#
#   xvfb:shown       under Xvfb with openbox, the marquee shown
#   xvfb:hidden      the marquee switched off (djbp.ini item 10)
#   xvfb:covered     the marquee on, the jukebox page's window fully covered
#                    by another window
#   xvfb:minimised   the marquee on, the jukebox page's window minimised
#   offscreen:shown, offscreen:hidden   on the offscreen platform
#
#   scripts/measure_cpu.sh [minutes] [build folder]    (defaults: 2, build-rel)
#
# SNV_CPU_CASES lists the cases to run (default: all, in the order above);
# SNV_CPU_DISPLAY is the display number Xvfb takes (default :97). The build
# folder must hold snv1 and snvdemo (cmake --build DIR --target snv1 snvdemo);
# the xvfb cases need Xvfb, openbox, xdotool and xmessage.
set -euo pipefail
cd "$(dirname "$0")/.."

MINUTES=${1:-2}
BUILD=${2:-build-rel}
SETTLE=30
for program in snv1 snvdemo; do
    if [ ! -x "$BUILD/$program" ]; then
        echo "$BUILD/$program is missing: build it first (cmake --build $BUILD --target snv1 snvdemo)." >&2
        exit 2
    fi
done
CASES=${SNV_CPU_CASES:-xvfb:shown xvfb:hidden xvfb:covered xvfb:minimised offscreen:shown offscreen:hidden}
DISPLAY_NO=${SNV_CPU_DISPLAY:-:97}
if [[ " $CASES" == *" xvfb:"* ]]; then
    for tool in Xvfb openbox xdotool xmessage; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/deps.sh)." >&2; exit 2; }
    done
fi

WORK=$(mktemp -d)
XVFB_PID=
WM_PID=
COVER_PID=
SNV_PID=
stop() {
    local pid=$1
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && { wait "$pid" 2>/dev/null || true; }
    return 0
}
cleanup() {
    stop "$COVER_PID"
    stop "$SNV_PID"
    stop "$WM_PID"
    stop "$XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT

# Clock ticks of user and system time of a process and its children that ended.
ticks() {
    # The command name (field 2) may hold blanks: count from the closing parenthesis.
    sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 + $14 + $15 }' || echo 0
}
# Clock ticks of a process and every process below it that still runs.
tree_ticks() {
    local total child
    total=$(ticks "$1")
    for child in $(pgrep -P "$1" 2>/dev/null); do
        total=$((total + $(tree_ticks "$child")))
    done
    echo "$total"
}

# One run: platform (xvfb / offscreen), view (shown / hidden / covered / minimised).
measure() {
    local platform=$1 view=$2 home="$WORK/home-$1-$2"
    SNV_HOME="$home" "$BUILD/snvdemo" >/dev/null
    # djbp.ini item 10 is the marquee switch; the first start writes the file.
    local env=(SNV_HOME="$home" SNV_AUDIO_OUTPUT=null QTWEBENGINE_DISABLE_SANDBOX=1)
    if [ "$platform" = xvfb ]; then
        Xvfb "$DISPLAY_NO" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        sleep 2
        DISPLAY=$DISPLAY_NO openbox >/dev/null 2>&1 &
        WM_PID=$!
        sleep 1
        env+=(DISPLAY="$DISPLAY_NO" QT_QPA_PLATFORM=xcb)
    else
        env+=(QT_QPA_PLATFORM=offscreen)
    fi
    if [ ! -f "$home/djbp.ini" ]; then
        env "${env[@]}" "$BUILD/snv1" >/dev/null 2>&1 &
        SNV_PID=$!
        sleep 15
        stop "$SNV_PID"
        SNV_PID=
    fi
    if [ -f "$home/djbp.ini" ]; then
        local word=True
        [ "$view" = hidden ] && word=False
        sed -i "10s/.*/$word\r/" "$home/djbp.ini"
    fi
    env "${env[@]}" "$BUILD/snv1" >/dev/null 2>&1 &
    SNV_PID=$!
    sleep "$SETTLE"
    if [ "$platform" = xvfb ] && { [ "$view" = covered ] || [ "$view" = minimised ]; }; then
        local page
        page=$(DISPLAY=$DISPLAY_NO xdotool search --name "Request List" | head -1 || true)
        if [ "$view" = covered ]; then
            DISPLAY=$DISPLAY_NO xmessage -geometry 1280x1024+0+0 "covering the jukebox page" >/dev/null 2>&1 &
            COVER_PID=$!
        else
            DISPLAY=$DISPLAY_NO xdotool windowminimize "$page"
        fi
        sleep 5
    fi
    local hz before after seconds
    hz=$(getconf CLK_TCK)
    before=$(tree_ticks "$SNV_PID")
    seconds=$((MINUTES * 60))
    sleep "$seconds"
    after=$(tree_ticks "$SNV_PID")
    stop "$COVER_PID"
    COVER_PID=
    stop "$SNV_PID"
    SNV_PID=
    stop "$WM_PID"
    WM_PID=
    stop "$XVFB_PID"
    XVFB_PID=
    awk -v d=$((after - before)) -v hz="$hz" -v s="$seconds" -v p="$platform" -v m="$view" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
        'BEGIN { printf "%-9s page %-9s %5.1f %% of a core over %d s (load %s)\n", p, m, 100 * d / hz / s, s, l }'
}

for c in $CASES; do
    measure "${c%%:*}" "${c#*:}"
done
