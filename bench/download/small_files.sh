#!/usr/bin/env bash
# Downloads a list of small files from 127.0.0.1 with Vorn's run through the real window, with
# `wget -i` and with one curl over the list, once each and then in alternating rounds, checks
# every file byte for byte and prints the times, Vorn's milliseconds per link and the ratios.
#
#   bench/download/small_files.sh [files] [rounds]      (2000 files of 50 KB, 3 rounds)
#   bench/download/small_files.sh --shots <folder>      (screen shots of the window mid-run)
#
# Under Xvfb when it is installed (Qt's xcb platform), on Qt's offscreen platform otherwise.
set -euo pipefail

SHOTS=
if [[ ${1:-} == --shots ]]; then
    SHOTS=$(realpath -m "${2:?usage: small_files.sh --shots <folder>}")
    set -- 200 0
fi
FILES=${1:-2000}
ROUNDS=${2:-3}
FILE_BYTES=50000
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$ROOT/bench/download/common.sh"

bench_setup vorn-small-files-bench vorn_small_files_bench
DRIVER=$BUILD/bench/download/vorn_small_files_bench
mkdir "$WORK/serve"

echo "Creating $FILES files of $FILE_BYTES random bytes in $WORK"
head -c $((FILES * FILE_BYTES)) /dev/urandom |
    split -b "$FILE_BYTES" -d -a 6 --additional-suffix=.mp3 - "$WORK/serve/track"

serve_folder "$WORK/serve"
BASE=http://127.0.0.1:$PORT
(cd "$WORK/serve" && ls) | sed "s|^|$BASE/|" >"$WORK/list"
sed 's/.*/url = "&"/' "$WORK/list" >"$WORK/curl.conf"

VORN_DISPLAY=
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
    BACKGROUND_PIDS+=($!)
    for _ in $(seq 50); do [[ -s $WORK/display ]] && break; sleep 0.1; done
    VORN_DISPLAY=:$(cat "$WORK/display")
fi
echo "Vorn's window on ${VORN_DISPLAY:-the offscreen platform, no Xvfb}"

vorn() { DISPLAY=$VORN_DISPLAY "$DRIVER" "$@"; }

if [[ -n $SHOTS ]]; then
    # A missing link halfway stops the run at a known state: its failure box, then the
    # completion box, each saves the screen. The folder has a fixed name, so that the
    # track label reads the same in the shots of two runs.
    mkdir -p "$SHOTS"
    sed -i "$((FILES / 2))a $BASE/missing.mp3" "$WORK/list"
    OUT=${TMPDIR:-/tmp}/vorn-small-files-shots
    rm -rf "$OUT"
    mkdir "$OUT"
    vorn --shots "$SHOTS/window" "$WORK/list" "$OUT" || true
    rm -rf "$OUT"
    ls "$SHOTS"/window-*.png
    exit 0
fi

# Runs one download of the whole list with the named tool into a new folder, checks every file
# against the served one, and prints its wall-clock seconds and processor seconds (user and
# system). Every tool is timed the same way, from start to exit, its own start-up included.
download() {
    local tool=$1 out=$WORK/out TIMEFORMAT='%R %U %S' times
    rm -rf "$out"
    mkdir "$out"
    times=$( { time case $tool in
        vorn) vorn "$WORK/list" "$out" >"$WORK/vorn.txt" 2>"$WORK/vorn.err" ;;
        bare) "$DRIVER" --bare "$WORK/list" "$out" >"$WORK/vorn.txt" 2>"$WORK/vorn.err" ;;
        wget) wget -q --no-proxy -P "$out" -i "$WORK/list" ;;
        curl) curl -s --noproxy '*' --output-dir "$out" --remote-name-all -K "$WORK/curl.conf" ;;
    esac; } 2>&1)
    if ! diff -rq "$WORK/serve" "$out" >"$WORK/diff.txt"; then
        echo "$tool did not fetch every file byte for byte:" >&2
        head -5 "$WORK/diff.txt" >&2
        [[ $tool != vorn && $tool != bare ]] || head -5 "$WORK/vorn.err" >&2
        exit 1
    fi
    awk '{ printf "%.3f %.3f", $1, $2 + $3 }' <<<"$times"
}

# The seconds of DownloadFiles alone, as the driver measured them.
vorn_run_seconds() { awk '{ for (i = 1; i < NF; ++i) if ($i == "seconds") print $(i + 1) }' "$WORK/vorn.txt"; }

ms_per_link() { awk -v s="$1" -v n="$FILES" 'BEGIN { printf "%.3f", s * 1000 / n }'; }

# Runs one download with `tool` and prints it; its wall-clock seconds are left in LAST_SECONDS.
run() {
    local tool=$1 times cpu
    times=$(download "$tool")
    read -r LAST_SECONDS cpu <<<"$times"
    printf '  %-5s %7.3f s  %7s ms/link   (processor %.3f s)' "$tool" "$LAST_SECONDS" \
        "$(ms_per_link "$LAST_SECONDS")" "$cpu"
    if [[ $tool == vorn || $tool == bare ]]; then
        LAST_RUN=$(vorn_run_seconds)
        printf '   %s %.3f s, %s ms/link' "$([[ $tool == vorn ]] && echo "DownloadFiles alone" || echo "transfers alone")" \
            "$LAST_RUN" "$(ms_per_link "$LAST_RUN")"
    fi
    echo
}

ratios() {
    awk -v v="$1" -v w="$2" -v c="$3" 'BEGIN {
        printf "  Vorn/wget %.2f (goal >= 1.00)   Vorn/curl %.2f   (time of wget or curl / time of Vorn)\n", w / v, c / v }'
}


echo
echo "One run each ($FILES files of $FILE_BYTES bytes, every file checked):"
run_once vorn wget curl
ratios "${ONCE[vorn]}" "${ONCE[wget]}" "${ONCE[curl]}"

echo
echo "Alternating, $ROUNDS rounds:"
# "bare" is Vorn's transfers without the window: what the window costs on top of them.
declare -A RUNS=([vorn]="" [wget]="" [curl]="" [bare]="")
declare -A ALONE=([vorn]="" [bare]="")
after_run() { [[ $1 != vorn && $1 != bare ]] || ALONE[$1]+="$LAST_RUN "; }
alternate "$ROUNDS" vorn wget curl bare
if ((ROUNDS > 0)); then
    echo " median of the rounds:"
    declare -A MEDIAN
    for tool in vorn wget curl bare; do
        MEDIAN[$tool]=$(median <<<"${RUNS[$tool]}")
        printf '  %-5s %7.3f s  %7s ms/link\n' "$tool" "${MEDIAN[$tool]}" "$(ms_per_link "${MEDIAN[$tool]}")"
    done
    VORN_ALONE=$(median <<<"${ALONE[vorn]}")
    BARE_ALONE=$(median <<<"${ALONE[bare]}")
    printf '  Vorn, DownloadFiles alone: %.3f s, %s ms/link\n' "$VORN_ALONE" "$(ms_per_link "$VORN_ALONE")"
    printf '  Vorn, transfers alone:     %.3f s, %s ms/link (the window adds %s ms/link)\n' "$BARE_ALONE" \
        "$(ms_per_link "$BARE_ALONE")" "$(awk -v a="$VORN_ALONE" -v b="$BARE_ALONE" -v n="$FILES" 'BEGIN { printf "%.3f", (a - b) * 1000 / n }')"
    ratios "${MEDIAN[vorn]}" "${MEDIAN[wget]}" "${MEDIAN[curl]}"
    awk -v v="$VORN_ALONE" -v w="${MEDIAN[wget]}" -v c="${MEDIAN[curl]}" 'BEGIN {
        printf "  without starting Qt: DownloadFiles alone against the whole of wget %.2f, of curl %.2f\n", w / v, c / v }'
fi
