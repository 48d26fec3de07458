#!/usr/bin/env bash
# Measures the docked tray at rest: its CPU use over a minute and its resident
# memory next to that of a bare Qt 6 widget program on the same display.
# A benchmark to run by hand, not a test:
#
#   tests/tray/measure_tray_idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="$(cd "${1:-${TVC_BUILD_DIR:-build}}" && pwd)"
seconds="${2:-60}"

work="$(mktemp -d)"
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -s "$work/root/var/opt/tarvex/run/tvxfsd.pid" ] && kill "$(cat "$work/root/var/opt/tarvex/run/tvxfsd.pid")" 2>/dev/null
    rm -rf -- "$work"
}
trap cleanup EXIT

export TVC_SYSROOT="$work/root" HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb
mkdir -p "$TVC_SYSROOT" "$HOME"
chmod 700 "$HOME"
cp -a "$build_dir/sysroot-template/." "$TVC_SYSROOT/"
"$build_dir/platform/tools/simnet/simnet" create data/sample-network.json >/dev/null
"$TVC_SYSROOT/opt/tarvex/tvc/bin/tvxfsd" --daemon

exec 3> "$work/display"
# -noreset: the server stays as it is when its last client leaves, so a poll leaving while
# trayer connects cannot reset the server under trayer's half-made connection.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
started+=("$!")
exec 3>&-
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
trayer --edge top --align right --widthtype request --height 26 >/dev/null 2>&1 &
started+=("$!")
until xdotool search --class trayer >/dev/null 2>&1; do sleep 0.1; done

"$build_dir/programs/tvc_tray" &
tray=$!
started+=("$tray")
until xdotool search --classname tvcdock >/dev/null 2>&1; do sleep 0.1; done
"$build_dir/tests/tray/bare_qt_widget" &
bare=$!
started+=("$bare")
sleep 3

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

before=$(cpu_ticks "$tray")
sleep "$seconds"
after=$(cpu_ticks "$tray")
ticks_per_second=$(getconf CLK_TCK)
tray_rss=$(rss_kb "$tray")
bare_rss=$(rss_kb "$bare")

awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "idle CPU over %d s: %.3f %% (%d clock ticks of 1/%d s)\n", s, 100 * t / (hz * s), t, hz }'
awk -v a="$tray_rss" -v b="$bare_rss" \
    'BEGIN { printf "resident memory: tray %d KiB, bare Qt widget program %d KiB, ratio %.2f\n", a, b, a / b }'
