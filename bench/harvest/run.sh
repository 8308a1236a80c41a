#!/usr/bin/env bash
# Builds the harvest benchmark in Release and runs it. Extra arguments go to cmake's configure
# step, e.g. ./run.sh -DCMAKE_CXX_COMPILER=clang++
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VORN_BENCH_BUILD_DIR:-$root/build-bench}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_BENCH=ON "$@" >/dev/null
cmake --build "$build" --target vorn_harvest_bench
"$build/bench/harvest/vorn_harvest_bench"
