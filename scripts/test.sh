#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test in one ctest run.
# Tests that need a real X server (label x11) use the one xvfb-run starts;
# the others run offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${TVC_BUILD_DIR:-build}"

# Some tests run this build's programs as the unprivileged user nobody, as a user's
# own login would. A checkout in a private folder (mktemp -d) keeps nobody out: as
# root, the folders on the way to it are opened for passing through (not listing). The check
# names the file by its whole path: a relative one is found from the working folder, which the
# check inherits, without passing through the folders above it.
if [ "$(id -u)" = 0 ] &&
    ! setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups test -r "$PWD/data/sample-network.json"; then
    dir="$PWD"
    while [ "$dir" != / ]; do
        if [ -z "$(find "$dir" -maxdepth 0 -perm -o=x)" ]; then
            echo "test.sh: letting others pass through $dir for the tests run as nobody"
            chmod o+x "$dir"
        fi
        dir="$(dirname "$dir")"
    done
fi

XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --output-on-failure -j"$(nproc)" "$@"
