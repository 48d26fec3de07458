#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test in one ctest run.
# Tests that need a real X server (label x11) use the one xvfb-run starts;
# the others run offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${TVC_BUILD_DIR:-build}"

XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --output-on-failure -j"$(nproc)" "$@"
