# Drives a download run of the real program against vorn_e2e_server ($VORN_E2E_SERVER).
# Source it after x_session.sh; it starts the server and stops it when the script ends.

"$VORN_E2E_SERVER" "$WORK/go" >"$WORK/server.out" &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do [[ -s $WORK/server.out ]] && break; sleep 0.1; done
PAGE="http://127.0.0.1:$(head -n1 "$WORK/server.out")/page"
DOWNLOADS=$WORK/downloads
mkdir "$DOWNLOADS"

# Prints the id of a visible "Vorn by Oxblen" box other than $1, waiting up to 15 s.
wait_for_box() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^Vorn by Oxblen\$" 2>/dev/null | grep -vx "${1:-none}" | head -n1 || true)
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Types $2 into the dialog $1 and confirms it.
answer_dialog() {
    xdotool windowfocus --sync "$1"
    xdotool type "$2"
    xdotool key Return
}

is_on_screen() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# In the main window $1: analyses the server's page, which lists slow.mp3, missing.mp3 and
# fine.mp3, then starts a run into $DOWNLOADS and waits until slow.mp3 has stalled.
start_run() {
    local box dialog
    click_in_window "$1" $((416 + 55)) $((128 + 15))
    box=$(wait_for_box) || fail "Analyse URL asks nothing"
    answer_dialog "$box" "$PAGE"
    click_in_window "$1" $((666 + 55)) $((128 + 15))
    dialog=$(wait_for_window "Select Download Folder") || fail "Rip ! asks for no folder"
    answer_dialog "$dialog" "$DOWNLOADS"
    for _ in $(seq 150); do grep -q stalled "$WORK/server.out" && return 0; sleep 0.1; done
    fail "the run did not reach slow.mp3"
}
