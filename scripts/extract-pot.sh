#!/usr/bin/env bash
# Extracts the template of the "tarvex-qtgui" texts from the sources, for msgmerge
# to bring po/<lang>.po up to: the texts the sources hand to the translating helpers
# (tvcTr, tvcTrUtf8, the login engine's tr, the messaging and mapping formats, the
# tray menu's makeAction), the texts marked with N_ (application/tvcTr.h) where a
# table or an argument keeps them until they are translated through a variable, and
# every text of the forms, which uic passes on.
#   extract-pot.sh [OUTPUT [VERSION]]   OUTPUT defaults to po/tarvex-qtgui.pot
set -euo pipefail
output="$(realpath -m "${1:-$(dirname "$0")/../po/tarvex-qtgui.pot}")"
version="${2:-}"
cd "$(dirname "$0")/.."

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
# The system's own sources; the stand-in in platform/ has no translated texts.
folders=(application treeview tray settings login browse mapping purge_salvage properties messages programs)
find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort > "$list"

package=(--package-name=tarvex-qtgui)
[ -n "$version" ] && package+=(--package-version="$version")
xgettext --from-code=UTF-8 --language=C++ "${package[@]}" \
    --keyword=tvcTr --keyword=tvcTrUtf8 --keyword=N_ --keyword=tr --keyword=translatedFormat \
    --keyword=format:1 --keyword=format:2 --keyword=makeAction:1 \
    --files-from="$list" --output="$output"
find forms -name '*.ui' | LC_ALL=C sort > "$list"
xgettext --from-code=UTF-8 "${package[@]}" --join-existing --its=po/qt-designer.its \
    --files-from="$list" --output="$output"
