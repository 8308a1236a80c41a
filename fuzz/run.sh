#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them all at once, each for the given time, over
# its seeds in fuzz/corpus and the inputs earlier runs kept in the build folder.
# Usage: fuzz/run.sh [seconds per target, default 300] [build folder, default build/fuzz]
# A finding is written to <build folder>/artifacts/; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build/fuzz}
# Each fuzz/<name>_fuzzer.cpp is built as fuzz_<name> and seeded from fuzz/corpus/<name>.
targets=()
for source in fuzz/*_fuzzer.cpp; do
    targets+=("$(basename "$source" _fuzzer.cpp)")
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DVORN_FUZZ=ON -DVORN_BUILD_APP=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
pids=()
for target in "${targets[@]}"; do
    if [[ ! -x $build/fuzz/fuzz_$target ]]; then
        echo "fuzz_$target was not built: fuzz/CMakeLists.txt does not list $target"
        exit 1
    fi
done
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$build/corpus/$target" "fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    log="$build/$target.log"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$target: no finding in ${seconds} s, $runs runs, $(ls "$build/corpus/$target" | wc -l) inputs kept"
    else
        failed=1
        echo "fuzz_$target: FINDING, see $log and $build/artifacts/"
        grep -m 5 -E 'ERROR|check failed|runtime error' "$log" || true
    fi
done
exit "$failed"
