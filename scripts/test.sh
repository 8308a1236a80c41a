#!/usr/bin/env bash
# Builds Vorn and runs every test: the normal build with g++ (which compiles the benchmarks too,
# without running them), the same suite built with clang++ under the address and
# undefined-behaviour sanitizers, and a short run of each fuzz target. Every build treats a
# compiler warning as an error.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev fonts-dejavu-core \
    libgtest-dev libgmock-dev libxcb1-dev xvfb xauth xdotool x11-utils procps

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Configures afresh (--fresh) each time, because the cache of a folder left by an earlier run keeps
# the compiler that run used. Built objects stay, so an unchanged tree is not compiled again.
run_suite() {
    local dir=$1
    shift
    cmake --fresh -S . -B "$dir" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" | tee "$dir/ctest.log"
}

# Adds up the closing lines of the suites run so far: "100% tests passed, 0 tests failed out of N".
count_tests() {
    cat build/test/ctest.log build/sanitize/ctest.log |
        sed -n 's/.*tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\).*/\1 \2/p' |
        awk '{ failed += $1; total += $2 } END { printf "tests: %d passed, %d failed\n", total - failed, failed }'
}

echo "== normal build"
run_suite build/test -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCH=ON

# The sanitizer build and the fuzz targets use clang; its sanitizer and fuzzer runtimes come in a
# package named after clang's major version.
bash scripts/ensure-packages.sh clang
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
bash scripts/ensure-packages.sh "libclang-rt-$clang_major-dev"

echo "== address and undefined-behaviour sanitizers"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite build/sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON

echo "== fuzz smoke run: each parser target over its seeds and 10 more seconds"
bash fuzz/run.sh 10 build/fuzz

count_tests
