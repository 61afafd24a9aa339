#!/usr/bin/env bash
# Builds the two programs and the demonstration maker (not the tests) and
# starts the station's main program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snv_install_deps

BUILD_DIR=${SNV_BUILD_DIR:-build}
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" -DSNV_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target snv1 snvst snvdemo

export SNV_HOME=${SNV_HOME:-$HOME/ktrvsnv}
# A new install folder (missing, or holding none of the program's databases)
# becomes a demonstration install: both databases, a library of generated
# tones, the automatic start with the seventh player and the request intake
# switched on, so the first start plays and takes listener requests. snvdemo
# says so.
"$BUILD_DIR/snvdemo" --if-new
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running with the offscreen platform (no window will be visible)."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$BUILD_DIR/snv1" "$@"
