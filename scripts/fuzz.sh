#!/usr/bin/env bash
# Builds the parsers' and the network builder's fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in a build folder of their own and runs each for a
# bounded time on its seed corpus from tests/fuzz/corpus. Fails when a target
# finds a crash; the input that caused it is kept in the work folder and named.
#   TVC_FUZZ_SECONDS   time per target (default 30)
#   TVC_FUZZ_BUILD_DIR build and work folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${TVC_FUZZ_SECONDS:-30}"
build_dir="${TVC_FUZZ_BUILD_DIR:-build-fuzz}"
targets=(ini_text dhcp_lease broadcast_text network_description network_builder)

if ! command -v clang++ > /dev/null; then
    echo "fuzz.sh: clang++ is not installed (scripts/install-deps.sh installs it); the fuzz targets are not built" >&2
    exit 0
fi

CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" > /dev/null
cmake --build "$build_dir" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

failed=0
for target in "${targets[@]}"; do
    work="$build_dir/work/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    log="$work/fuzz.log"
    # New inputs go to the work corpus; the seeds in the tree stay as they are.
    if "$build_dir/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "tests/fuzz/corpus/$target" > "$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$target: ${runs:-?} inputs tried, no crash"
    else
        failed=1
        echo "fuzz_$target: FAILED; the input is in $work/artifacts:" >&2
        ls "$work/artifacts" >&2
        tail -n 40 "$log" >&2
    fi
done
exit "$failed"
