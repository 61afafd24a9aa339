#!/usr/bin/env bash
# Lists the C++ files that are not formatted as .clang-format says and prints
# the one command that formats them; exits 1 when there is one.
#   scripts/check_format.sh         check
#   scripts/check_format.sh --fix   format those files in place
# Uses clang-format 14 (the version the tree is formatted with) when installed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

FORMAT=clang-format
command -v clang-format-14 >/dev/null && FORMAT=clang-format-14
if ! command -v "$FORMAT" >/dev/null; then
    echo "clang-format is not installed (apt-get install clang-format)." >&2
    exit 2
fi

mapfile -t unformatted < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
    xargs -0 -P "$(nproc)" -n 1 sh -c '[ ! -f "$1" ] || "$0" --style=file "$1" | cmp -s - "$1" || echo "$1"' "$FORMAT" |
    sort)

if [ ${#unformatted[@]} -eq 0 ]; then
    echo "Formatting holds."
    exit 0
fi
if [ "${1:-}" = "--fix" ]; then
    "$FORMAT" --style=file -i "${unformatted[@]}"
    printf 'Formatted: %s\n' "${unformatted[@]}"
    exit 0
fi
echo "These files are not formatted as .clang-format says:"
printf '  %s\n' "${unformatted[@]}"
echo "Format them with:"
echo "  scripts/check_format.sh --fix"
exit 1
