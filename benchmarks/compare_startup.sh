#!/usr/bin/env bash
# Time to the first shown window of each dialog program against a bare Qt 6
# program (one QDialog with a label and a button), on a private Xvfb with the
# sample network and alice logged in. Runs are interleaved, the median of N
# (11 unless given) is printed with its ratio to the bare program.
#
#   benchmarks/compare_startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-${TVC_BUILD_DIR:-build}}" && pwd)"
runs="${2:-11}"

work="$(mktemp -d)"
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf -- "$work"
}
trap cleanup EXIT

export TVC_SYSROOT="$work/root" HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb
mkdir -p "$TVC_SYSROOT" "$HOME"
chmod 700 "$HOME"
cp -a "$build_dir/sysroot-template/." "$TVC_SYSROOT/"
"$build_dir/platform/tools/simnet/simnet" create data/sample-network.json >/dev/null
# Logging in would otherwise run alice's login scripts.
mkdir -p "$HOME/.tarvex/tvc"
printf '[login script]\nRunScripts=no\n' >"$HOME/.tarvex/tvc/history.ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -n 1 "$work/display")"

BRPassword=alice123 "$build_dir/programs/gbrlogin" -t ACME -u alice -c Sales.Acme --passenv --auto \
    >/dev/null 2>&1 || true
BRPassword=alice123 "$build_dir/programs/gbrlogin" -s ACME-FS1 -u alice -c Sales.Acme --passenv --auto \
    >/dev/null 2>&1 || true

names=(bare gbrlogin gbrconnections gbrslpwarning gbrteproperty gbrpurge gbrsalvage)
probe="$build_dir/benchmarks/first_window"
# Runs one program under the first-window probe, each with its own argument list.
first_window() {
    case "$1" in
    bare) "$probe" "$build_dir/benchmarks/bare_qt_dialog" ;;
    gbrteproperty | gbrpurge | gbrsalvage) "$probe" "$build_dir/programs/$1" -s ACME-FS1 -d DATA: ;;
    *) "$probe" "$build_dir/programs/$1" ;;
    esac
}

# One warm-up round so that every run finds the files in the page cache.
for name in "${names[@]}"; do
    first_window "$name" >/dev/null
done
for ((run = 0; run < runs; run++)); do
    for name in "${names[@]}"; do
        first_window "$name" >>"$work/$name.ms"
    done
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
bare=$(median "$work/bare.ms")
printf '%-16s %10s %8s   (median of %d, interleaved)\n' program "first ms" ratio "$runs"
for name in "${names[@]}"; do
    m=$(median "$work/$name.ms")
    awk -v n="$name" -v m="$m" -v b="$bare" 'BEGIN { printf "%-16s %10.1f %8.2f\n", n, m, m / b }'
done
