#!/usr/bin/env bash
# Downloads a 1 GiB file from 127.0.0.1 with Vorn's transfer, curl and wget, once each and then
# in alternating rounds, and prints the throughputs, the ratios and Vorn's peak memory.
#
#   bench/download/run.sh [rounds]     (rounds of the alternating part, 4 by default)
#
# The files live in a folder of their own under $TMPDIR (or /tmp), removed at the end.
set -euo pipefail

ROUNDS=${1:-4}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
source "$ROOT/bench/download/common.sh"
BIG_BYTES=$((1024 * 1024 * 1024))
SMALL_BYTES=$((1024 * 1024))
MEMORY_GOAL_KIB=4096

bench_setup vorn-download-bench vorn_download_bench
DRIVER=$BUILD/bench/download/vorn_download_bench
mkdir "$WORK/serve"
OUT=$WORK/download.bin

echo "Creating the 1 GiB and the 1 MiB file in $WORK"
head -c "$BIG_BYTES" /dev/zero >"$WORK/serve/big.bin"
head -c "$SMALL_BYTES" /dev/zero >"$WORK/serve/small.bin"

serve_folder "$WORK/serve"
BIG_URL=http://127.0.0.1:$PORT/big.bin
SMALL_URL=http://127.0.0.1:$PORT/small.bin

mb_per_s() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.1f", b / s / 1e6 }'; }

# Runs one download of the big file with the named tool; prints its wall-clock seconds and its
# processor seconds (user and system). Every tool is timed the same way, from start to exit,
# its own start-up included.
download() {
    local tool=$1 TIMEFORMAT='%R %U %S' times
    rm -f "$OUT"
    times=$( { time case $tool in
        vorn) "$DRIVER" "$BIG_URL" "$OUT" >"$WORK/vorn.txt" 2>"$WORK/vorn.err" ;;
        bare) "$DRIVER" --no-events "$BIG_URL" "$OUT" >/dev/null 2>"$WORK/vorn.err" ;;
        curl) curl -s --noproxy '*' -o "$OUT" "$BIG_URL" ;;
        wget) wget -q --no-proxy -O "$OUT" "$BIG_URL" ;;
    esac; } 2>&1)
    local size
    size=$(stat -c %s "$OUT" 2>/dev/null || echo 0)
    if ((size != BIG_BYTES)); then
        echo "$tool wrote $size bytes, not $BIG_BYTES" >&2
        [[ $tool != vorn && $tool != bare ]] || cat "$WORK/vorn.err" >&2
        exit 1
    fi
    rm -f "$OUT"
    awk '{ printf "%.3f %.3f", $1, $2 + $3 }' <<<"$times"
}

# VmHWM of Vorn's last download, in KiB.
vorn_peak_kib() { awk '{ for (i = 1; i < NF; ++i) if ($i == "peak_rss_kib") print $(i + 1) }' "$WORK/vorn.txt"; }

BIG_PEAK_KIB=0
# Runs one download with `tool` and prints it; its wall-clock seconds are left in LAST_SECONDS.
run() {
    local tool=$1 times cpu
    times=$(download "$tool")
    read -r LAST_SECONDS cpu <<<"$times"
    printf '  %-5s %7.3f s  %8s MB/s   (processor %.3f s)\n' "$tool" "$LAST_SECONDS" \
        "$(mb_per_s "$BIG_BYTES" "$LAST_SECONDS")" "$cpu"
    if [[ $tool == vorn ]]; then
        local peak
        peak=$(vorn_peak_kib)
        if ((peak > BIG_PEAK_KIB)); then BIG_PEAK_KIB=$peak; fi
    fi
}

ratios() {
    awk -v v="$1" -v c="$2" -v w="$3" 'BEGIN {
        printf "  Vorn/wget %.2f (goal >= 1.00)   Vorn/curl %.2f (goal >= 0.80)\n", w / v, c / v }'
}


echo
echo "Server check (curl into /dev/null):"
curl -s --noproxy '*' -o /dev/null -w '  %{speed_download} bytes/s\n' "$BIG_URL"

echo
echo "One run each (1 GiB):"
run_once vorn curl wget
ratios "${ONCE[vorn]}" "${ONCE[curl]}" "${ONCE[wget]}"

echo
echo "Alternating, $ROUNDS rounds (1 GiB):"
# "bare" is Vorn's transfer without the progress handling: what the handling costs.
declare -A RUNS=([vorn]="" [curl]="" [wget]="" [bare]="")
alternate "$ROUNDS" vorn curl wget bare
echo " median of the rounds:"
declare -A MEDIAN
for tool in vorn curl wget bare; do
    MEDIAN[$tool]=$(median <<<"${RUNS[$tool]}")
    printf '  %-5s %7.3f s  %8s MB/s\n' "$tool" "${MEDIAN[$tool]}" "$(mb_per_s "$BIG_BYTES" "${MEDIAN[$tool]}")"
done
ratios "${MEDIAN[vorn]}" "${MEDIAN[curl]}" "${MEDIAN[wget]}"

rm -f "$OUT"
"$DRIVER" "$SMALL_URL" "$OUT" >"$WORK/vorn.txt" 2>"$WORK/vorn.err"
SMALL_PEAK_KIB=$(vorn_peak_kib)
rm -f "$OUT"
echo
echo "Vorn's peak memory (VmHWM):"
printf '  1 MiB download  %6d KiB\n  1 GiB download  %6d KiB (highest of its runs)\n' "$SMALL_PEAK_KIB" "$BIG_PEAK_KIB"
GROWTH=$((BIG_PEAK_KIB - SMALL_PEAK_KIB))
verdict=$([[ $GROWTH -le $MEMORY_GOAL_KIB ]] && echo "within" || echo "NOT within")
echo "  growth          $GROWTH KiB ($verdict the goal of $MEMORY_GOAL_KIB KiB)"
