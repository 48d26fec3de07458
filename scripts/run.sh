#!/usr/bin/env bash
# Installs what is needed, builds, and starts the tray program for real on a
# simulated workstation made in the build tree from the sample network
# (data/sample-network.json): its installation, its network and its
# file-system daemon. The tray runs on your display until you choose Quit.
# Without a display it runs on a virtual one (Xvfb) with the trayer system
# tray, opens its menu, saves a screenshot and says where.
#
# Arguments are passed on to tvc_tray (e.g. --waitfortray 2000).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="$(cd "${TVC_BUILD_DIR:-build}" && pwd)"

# A fresh workstation at every run.
root="$build_dir/run-workstation"
case "$root" in */run-workstation) rm -rf -- "$root" ;; esac
mkdir -p "$root"
cp -a "$build_dir/sysroot-template/." "$root/"
export TVC_SYSROOT="$root"
"$build_dir/platform/tools/simnet/simnet" create data/sample-network.json

started=()
daemon_pid_file="$root/var/opt/tarvex/run/tvxfsd.pid"
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [ -s "$daemon_pid_file" ]; then
        kill "$(cat "$daemon_pid_file")" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# The tray checks the daemon by the exact path it was started with.
"$root/opt/tarvex/tvc/bin/tvxfsd" --daemon
echo "Simulated workstation: $root (daemon pid $(cat "$daemon_pid_file"))"

tray="$build_dir/programs/tvc_tray"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "Starting the tray on $DISPLAY; choose Quit in its menu to end it."
    "$tray" "$@"
    exit 0
fi

# No display: a virtual one with a system tray.
runtime="$(mktemp -d)"
trap 'cleanup; rm -rf -- "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
exec 3> "$runtime/display"
# -noreset: the server stays as it is when its last client leaves, so a poll leaving while
# trayer connects cannot reset the server under trayer's half-made connection.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
started+=("$!")
exec 3>&-
for _ in $(seq 100); do
    [ -s "$runtime/display" ] && break
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$runtime/display")"
export DISPLAY
trayer --edge top --align right --widthtype request --height 26 >/dev/null 2>&1 &
started+=("$!")
for _ in $(seq 100); do
    xdotool search --class trayer >/dev/null 2>&1 && break
    sleep 0.1
done

echo "No display: running the tray on the virtual display $DISPLAY with the trayer system tray."
"$tray" "$@" &
started+=("$!")
icon=""
for _ in $(seq 100); do
    icon="$(xdotool search --classname tvcdock 2>/dev/null | head -n 1 || true)"
    [ -n "$icon" ] && xwininfo -id "$icon" | grep -q IsViewable && break
    icon=""
    sleep 0.1
done
if [ -z "$icon" ]; then
    echo "The tray icon did not dock." >&2
    exit 1
fi

# Open the menu as a user does: a click on the icon.
xdotool mousemove --window "$icon" 12 12 click 1
sleep 1
screenshot="$build_dir/tvc_tray-menu.png"
import -window root "$screenshot"
echo "Screenshot of the tray with its menu open: $screenshot"
