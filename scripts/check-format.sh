#!/usr/bin/env bash
# Checks that the project's own C++ sources are laid out as .clang-format says and
# fails, naming each place, when one is not. With --fix it rewrites them instead.
# The layout is pinned to clang-format 14 (Debian 12's clang-format-14): other
# versions lay out some constructs differently, so no other version is accepted.
#   CLANG_FORMAT  the clang-format program (default clang-format-14)
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${CLANG_FORMAT:-clang-format-14}"

if ! command -v "$clang_format" > /dev/null; then
    echo "check-format.sh: $clang_format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
version=$("$clang_format" --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
    echo "check-format.sh: $clang_format is version ${version:-unknown}; the layout is pinned to version 14" >&2
    exit 1
fi

mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)

# The tracked sources only: never a build folder, never a generated file.
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' > "$list"
else
    find . \( -path './build*' -o -path './.git' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 > "$list"
fi

xargs -0 -n 40 "$clang_format" --style=file "${mode[@]}" < "$list" || {
    [ "${mode[0]}" = -i ] && exit 1
    echo "check-format.sh: the places above differ from .clang-format; scripts/check-format.sh --fix lays them out" >&2
    exit 1
}
