#!/usr/bin/env bash
# Builds Vorn and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/ensure-packages.sh cmake ninja-build g++ qt6-base-dev libgl-dev fonts-dejavu-core
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target vorn
exec build/release/app/vorn "$@"
