#!/usr/bin/env bash
# Installs what is needed, builds, and starts the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir="${TVC_BUILD_DIR:-build}"
echo "Built programs:"
find "$build_dir/programs" -maxdepth 1 -type f -executable -printf '  %p\n' | sort
