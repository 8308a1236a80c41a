#!/usr/bin/env bash
# Builds Vorn and runs every test: the normal build, then the same suite under the address
# and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev fonts-dejavu-core \
    libgtest-dev libgmock-dev xvfb xauth xdotool x11-utils

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== normal build"
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== address and undefined-behaviour sanitizers"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON

echo "== fuzz smoke run: each parser target over its seeds and 10 more seconds"
bash scripts/ensure-packages.sh clang libclang-rt-14-dev
bash fuzz/run.sh 10 build/fuzz
