#!/usr/bin/env bash
# Runs both programs headless on a generated library for a while and prints,
# once a minute, each program's resident memory, CPU seconds and open file
# descriptors; at the end the longest stretch without a finished item.
#
#     scripts/long_run.sh [minutes] [songs]      (defaults: 120 minutes, 200 songs)
#
# The library is the demonstration library of generated tones with a share of
# its rows broken: every 10th file missing, every 17th empty, every 23rd not
# audio. The players are real (libmpv) on the null audio output; the windows
# are on Qt's offscreen platform. Uses the build of run.sh (SNV_BUILD_DIR,
# default build/), building it when missing. The install folder is a new
# temporary folder, removed at the end unless SNV_KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-120}
songs=${2:-200}
BUILD_DIR=${SNV_BUILD_DIR:-build}
if [ ! -x "$BUILD_DIR/snv1" ] || [ ! -x "$BUILD_DIR/snvst" ] || [ ! -x "$BUILD_DIR/snvdemo" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNV_BENCHMARKS=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" >/dev/null
fi

home=$(mktemp -d /tmp/snv-longrun.XXXXXX)
export SNV_HOME=$home
export QT_QPA_PLATFORM=offscreen
export SNV_AUDIO_OUTPUT=null
pids=()
finish() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  sleep 2
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  [ "${SNV_KEEP:-0}" = 1 ] && echo "install folder kept: $home" || rm -rf "$home"
}
trap finish EXIT

"$BUILD_DIR/snvdemo" "$songs" >/dev/null
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  if ((n % 10 == 0)); then
    rm -f "$f"
  elif ((n % 17 == 0)); then
    : >"$f"
  elif ((n % 23 == 0)); then
    printf 'not a sound file\n' >"$f"
  fi
done < <(find "$home" -name 'demo*.wav' -print0 | sort -z)

# The play log counts the finished items. A new install has logging off: a
# first start writes djbp.ini, which then gets logging on (item 11, Log_Mode 0).
"$BUILD_DIR/snv1" >"$home/snv1.first" 2>&1 &
first=$!
for _ in $(seq 60); do
  [ -s "$home/djbp.ini" ] && break
  sleep 1
done
kill -TERM "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
[ -s "$home/djbp.ini" ] || { echo "snv1 wrote no djbp.ini; see $home/snv1.first"; exit 1; }
sed -i '11s/.*/ 0\r/' "$home/djbp.ini"

"$BUILD_DIR/snv1" >"$home/snv1.out" 2>&1 &
pids+=($!)
sleep 5
"$BUILD_DIR/snvst" >"$home/snvst.out" 2>&1 &
pids+=($!)

# The finished items: "Complete at:" lines in the day's play logs.
completed() { cat "$home"/djl*.log 2>/dev/null | grep -c '^Complete at:' || true; }
sample() { # pid -> "rss_kB cpu_s fds"
  local pid=$1 rss ticks fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  echo "$rss $(awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.1f", t / hz}') $fds"
}

printf '%-6s %-26s %-26s %s\n' minute "snv1 rss_kB cpu_s fds" "snvst rss_kB cpu_s fds" finished
start=$(date +%s)
last_count=$(completed)
last_change=$start
longest=0
next_minute=1
while :; do
  now=$(date +%s)
  for p in "${pids[@]}"; do
    kill -0 "$p" 2>/dev/null || { echo "a program ended early (pid $p); see $home/*.out"; exit 1; }
  done
  count=$(completed)
  if [ "$count" != "$last_count" ]; then
    last_count=$count
    last_change=$now
  fi
  ((now - last_change > longest)) && longest=$((now - last_change))
  if ((now - start >= next_minute * 60)); then
    printf '%-6s %-26s %-26s %s\n' "$next_minute" "$(sample "${pids[0]}")" "$(sample "${pids[1]}")" "$count"
    ((next_minute > minutes - 1)) && break
    next_minute=$((next_minute + 1))
  fi
  sleep 5
done
echo "finished items: $last_count; longest stretch without a finished item: ${longest} s"
