#!/usr/bin/env bash
# Extracts the template from the sources into the work folder ($1); fails naming every
# text the sources mark for translation that po/tarvex-qtgui.pot lacks, and every text
# a po/<lang>.po translates that the sources no longer have.
set -euo pipefail
work="$1"
cd "$(dirname "$0")/../.."
mkdir -p "$work"
scripts/extract-pot.sh "$work/tarvex-qtgui.pot"
failed=0
# The committed template is what translators work from: it holds every text the
# programs show, including those a table keeps until a variable translates them.
if ! msgcmp --use-untranslated po/tarvex-qtgui.pot "$work/tarvex-qtgui.pot" 2>"$work/msgcmp.txt"; then
    echo "po/tarvex-qtgui.pot lacks texts of the sources (cmake --build build --target pot):" >&2
    # msgcmp names the line of each such entry in the extracted template; its text is shown.
    lines="$(sed -n 's/^.*:\([0-9]*\): this message is used but not defined.*$/\1/p' "$work/msgcmp.txt" | tr '\n' ' ')"
    awk -v lines="$lines" 'BEGIN { n = split(lines, at, " "); for (i = 1; i <= n; ++i) wanted[at[i]] = 1 }
        /^msgid / { text = $0; inText = 1; next }
        inText && /^"/ { text = text "\n" $0; next }
        { inText = 0 }
        wanted[NR] { print "    " text }' "$work/tarvex-qtgui.pot" >&2
    failed=1
fi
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
