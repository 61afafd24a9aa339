#!/usr/bin/env bash
# Builds the programs and starts the station's main program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snv_install_deps

BUILD_DIR=${SNV_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNV_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

export SNV_HOME=${SNV_HOME:-$HOME/ktrvsnv}
# A new install folder becomes a demonstration install: both databases, a
# library of generated tones and the automatic start, so the first start plays.
if [ ! -e "$SNV_HOME" ]; then
  "$BUILD_DIR/snvdemo"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running with the offscreen platform (no window will be visible)."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$BUILD_DIR/snv1" "$@"
