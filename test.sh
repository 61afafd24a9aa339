#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests headless.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
snv_install_deps
# The tree is formatted as .clang-format says; the check names the files that are not and the command that formats them.
scripts/check_format.sh

BUILD_DIR=${SNV_TEST_BUILD_DIR:-build-test}
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${LAUNCHER[@]}" \
  -DSNV_SANITIZE=ON -DSNV_WERROR="$WERROR" -DSNV_BENCHMARKS=ON
cmake --build "$BUILD_DIR" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A run that finds no test to run fails (ctest alone would call it a pass).
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600 --no-tests=error
