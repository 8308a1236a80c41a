# Shared by the download benchmarks: sourced after ROOT is set.
#   bench_setup NAME TARGET...   builds the targets in Release into $BUILD and makes $WORK, a
#                                folder under $TMPDIR (or /tmp) removed at the end with every
#                                process named in BACKGROUND_PIDS
#   serve_folder FOLDER          serves the folder on 127.0.0.1; sets PORT
#   median                       the median of the numbers on standard input
#   run_once TOOL...             runs `run TOOL` once for every tool, in that order; keeps each
#                                run's LAST_SECONDS in ONCE[TOOL]
#   alternate ROUNDS TOOL...     runs `run TOOL` for every tool, ROUNDS times, the order turned
#                                by one each round; appends each run's LAST_SECONDS to
#                                RUNS[TOOL] and calls `after_run TOOL` where it is defined

# Nothing may leave the machine: no proxy is asked, whatever the environment says.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

BUILD=${VORN_BENCH_BUILD_DIR:-$ROOT/build/bench}
SERVER=$BUILD/bench/download/vorn_bench_file_server
BACKGROUND_PIDS=()

bench_setup() {
    local name=$1
    shift
    bash "$ROOT/scripts/ensure-packages.sh" cmake ninja-build g++ qt6-base-dev libgl-dev curl wget >/dev/null
    echo "Building Release in $BUILD"
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVORN_BUILD_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$BUILD" --target vorn_bench_file_server "$@" >/dev/null
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
    trap bench_cleanup EXIT
}

bench_cleanup() {
    local pid
    for pid in "${BACKGROUND_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}

serve_folder() {
    "$SERVER" "$1" >"$WORK/port" &
    BACKGROUND_PIDS+=($!)
    for _ in $(seq 50); do [[ -s $WORK/port ]] && break; sleep 0.1; done
    PORT=$(cat "$WORK/port")
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_once() {
    local tool
    declare -gA ONCE=()
    for tool in "$@"; do
        run "$tool"
        ONCE[$tool]=$LAST_SECONDS
    done
}

alternate() {
    local rounds=$1 round i tool
    shift
    local tools=("$@")
    for ((round = 0; round < rounds; ++round)); do
        echo " round $((round + 1)):"
        for ((i = 0; i < ${#tools[@]}; ++i)); do
            tool=${tools[(round + i) % ${#tools[@]}]}
            run "$tool"
            RUNS[$tool]+="$LAST_SECONDS "
            if declare -F after_run >/dev/null; then after_run "$tool"; fi
        done
    done
}
