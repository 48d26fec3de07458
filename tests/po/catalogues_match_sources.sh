#!/usr/bin/env bash
# Extracts the template from the sources into the work folder ($1) and merges each
# po/<lang>.po with it; fails naming every translated text the template lacks.
set -euo pipefail
work="$1"
cd "$(dirname "$0")/../.."
mkdir -p "$work"
scripts/extract-pot.sh "$work/tarvex-qtgui.pot"
failed=0
for po in po/*.po; do
    merged="$work/$(basename "$po")"
    msgmerge --quiet --no-fuzzy-matching --no-wrap --output-file="$merged" "$po" "$work/tarvex-qtgui.pot"
    # msgmerge keeps a translation whose text the template lacks as an obsolete "#~" entry.
    if grep -q '^#~ msgid' "$merged"; then
        echo "$po translates texts the sources no longer have:" >&2
        grep '^#~ msgid' "$merged" | sed 's/^#~ msgid /    /' >&2
        failed=1
    fi
done
exit "$failed"
