#!/usr/bin/env bash
# Measures the processor time snv1 takes while it plays on its own: a fresh
# demonstration install folder (snvdemo: a library of generated tones and the
# automatic start), snv1 started on it and left playing with the jukebox page
# shown, for N minutes, under Xvfb and on the offscreen platform, with the
# marquee shown and hidden. Prints the CPU time of snv1 and its children (the
# web engine's processes) as a percentage of one core over the measured time.
# The first 30 seconds (start-up, loading) are not measured.
#
#   scripts/measure_cpu.sh [minutes] [build folder]    (defaults: 2, build-rel)
#
# The build folder must hold snv1 and snvdemo (cmake --build DIR --target snv1 snvdemo).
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
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (apt-get install xvfb)." >&2; exit 2; }

WORK=$(mktemp -d)
XVFB_PID=
SNV_PID=
cleanup() {
    [ -n "$SNV_PID" ] && kill "$SNV_PID" 2>/dev/null && wait "$SNV_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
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

# One run: platform (xvfb / offscreen), marquee (shown / hidden).
measure() {
    local platform=$1 marquee=$2 home="$WORK/home-$1-$2"
    SNV_HOME="$home" "$BUILD/snvdemo" >/dev/null
    # djbp.ini item 10 is the marquee switch; the first start writes the file.
    local env=(SNV_HOME="$home" SNV_AUDIO_OUTPUT=null QTWEBENGINE_DISABLE_SANDBOX=1)
    if [ "$platform" = xvfb ]; then
        Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        sleep 2
        env+=(DISPLAY=:97 QT_QPA_PLATFORM=xcb)
    else
        env+=(QT_QPA_PLATFORM=offscreen)
    fi
    if [ ! -f "$home/djbp.ini" ]; then
        env "${env[@]}" "$BUILD/snv1" >/dev/null 2>&1 &
        SNV_PID=$!
        sleep 15
        kill "$SNV_PID" 2>/dev/null; wait "$SNV_PID" 2>/dev/null || true
        SNV_PID=
    fi
    if [ -f "$home/djbp.ini" ]; then
        local word=False
        [ "$marquee" = shown ] && word=True
        sed -i "10s/.*/$word\r/" "$home/djbp.ini"
    fi
    env "${env[@]}" "$BUILD/snv1" >/dev/null 2>&1 &
    SNV_PID=$!
    sleep "$SETTLE"
    local hz before after seconds
    hz=$(getconf CLK_TCK)
    before=$(tree_ticks "$SNV_PID")
    seconds=$((MINUTES * 60))
    sleep "$seconds"
    after=$(tree_ticks "$SNV_PID")
    kill "$SNV_PID" 2>/dev/null; wait "$SNV_PID" 2>/dev/null || true
    SNV_PID=
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
    awk -v d=$((after - before)) -v hz="$hz" -v s="$seconds" -v p="$platform" -v m="$marquee" \
        'BEGIN { printf "%-9s marquee %-6s %5.1f %% of a core over %d s\n", p, m, 100 * d / hz / s, s }'
}

for platform in xvfb offscreen; do
    for marquee in shown hidden; do
        measure "$platform" "$marquee"
    done
done
