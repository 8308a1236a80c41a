#!/usr/bin/env bash
# The program's window measures 930 x 550 pixels whatever scale the desktop's settings ask for,
# and the browser that the maker's link starts gets those settings as the person made them.
source "$(dirname "$0")/lib/x_session.sh" "$1"

# The settings that Qt programs read as they start; each case below makes some of them.
watched=(QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
    QT_QPA_PLATFORM WAYLAND_DISPLAY)
unset "${watched[@]}"

# The browser: it writes down the environment it was started with.
mkdir "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<END
#!/bin/sh
env -0 >"$WORK/browser.part" && mv "$WORK/browser.part" "$WORK/browser.env"
END
chmod +x "$WORK/bin/xdg-open"

# Prints NAME=value as the browser got $1, or nothing when the browser got no $1.
browser_setting() { grep -z "^$1=" "$WORK/browser.env" | tr -d '\0' || true; }

title="Vorn v:1.0 by Oxblen"
cases=(
    "QT_SCALE_FACTOR=2"
    "QT_SCREEN_SCALE_FACTORS=2 QT_ENABLE_HIGHDPI_SCALING=1 QT_QPA_PLATFORM=xcb"
    # A Wayland session that offers X11 too: the program runs through X11, the browser does not.
    "WAYLAND_DISPLAY=wayland-vorn-test QT_AUTO_SCREEN_SCALE_FACTOR=1 QT_SCALE_FACTOR="
)
for case in "${cases[@]}"; do
    read -ra settings <<<"$case"
    rm -f "$WORK/browser.env"
    env PATH="$WORK/bin:$PATH" "${settings[@]}" "$VORN" & copy=$!
    window=$(wait_for_window "$title") || fail "no window under $case"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ ${WIDTH}x${HEIGHT} == 930x550 ]] || fail "the window measures ${WIDTH}x${HEIGHT} under $case"

    click_in_window "$window" 816 104  # the maker's link, Label3 in app/vorn.ui
    for _ in $(seq 150); do [[ -e $WORK/browser.env ]] && break; sleep 0.1; done
    [[ -e $WORK/browser.env ]] || fail "the maker's link started no browser under $case"
    for name in "${watched[@]}"; do
        made=$(printf '%s\n' "${settings[@]}" | grep "^$name=" || true)
        got=$(browser_setting "$name")
        [[ $got == "$made" ]] || fail "under $case the browser got '${got:-no $name}' instead of '${made:-no $name}'"
    done

    kill "$copy"
    wait_for_exit "$copy" || fail "the copy under $case did not end"
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || break
        sleep 0.1
    done
done
echo "PASS"
