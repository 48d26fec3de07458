#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (or $TVC_BUILD_DIR).
# Debug by default, so that the tests and every run from the tree keep their
# assertions (neither NDEBUG nor QT_NO_DEBUG): a fault an assertion shows fails
# the run instead of passing by chance. Benchmarks want an optimised build in a
# folder of its own: TVC_BUILD_TYPE=RelWithDebInfo TVC_BUILD_DIR=build-release.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${TVC_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${TVC_BUILD_TYPE:-Debug}" > /dev/null
cmake --build "$build_dir" -j"$(nproc)"
