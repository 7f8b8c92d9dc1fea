#!/usr/bin/env bash
# Opens the plug-in's LV2 editor in jalv, a real LV2 host, on a virtual screen: the host must stay
# up, show a window named Orvane at least the editor's size, print no framework assertion or leak
# report, and the editor must answer a click (the first-run welcome card closes). Screenshots of the
# screen before and after the click are kept.
#
#   scripts/jalv-check.sh [options]
#     --lv2-path DIR     the folder holding Orvane.lv2 (default: the debug build's LV2 folder)
#     --frontend NAME    gtk3 (default) or qt5: jalv.gtk3 or jalv.qt5
#     --seconds N        how long the editor runs before the click (default 8)
#     --out DIR          where the screenshots and logs go (default: a temporary folder)
#
# The host runs against a private JACK server with the dummy driver, so no sound card is needed,
# under xvfb-run, on a screen tall enough that jalv.qt5 does not cap its window below the editor's
# size (Qt limits a new window to two thirds of the screen). Not part of the default test run: it
# needs optional packages (scripts/setup.sh extras) and takes about half a minute.
# Exit status: 0 when every check passed, 1 otherwise, 2 on usage.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lv2_path="$root/build/Orvane_artefacts/Debug/LV2" frontend=gtk3 seconds=8 out="" on_screen=0

usage() { sed -n '2,/^set -uo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
        --lv2-path) lv2_path=$2; shift ;;
        --frontend) frontend=$2; shift ;;
        --seconds) seconds=$2; shift ;;
        --out) out=$2; shift ;;
        --on-screen) on_screen=1 ;;
        -h|--help) usage ;;
        *) echo "jalv-check: unknown option '$1'" >&2; usage ;;
    esac
    shift
done
case "$frontend" in gtk3|qt5) ;; *) usage ;; esac
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || usage
[ -f "$lv2_path/Orvane.lv2/manifest.ttl" ] || { echo "jalv-check: no Orvane.lv2 in $lv2_path (build Orvane_LV2 first)" >&2; exit 1; }

need=()
command -v jalv.gtk3 >/dev/null || need+=(jalv)
command -v jackd >/dev/null || need+=(jackd2)
command -v xdotool >/dev/null || need+=(xdotool)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
# jalv.qt5 embeds the X11 editor through a wrapper that needs this library.
[ "$frontend" = qt5 ] && ! ldconfig -p | grep -q libQt5X11Extras && need+=(libqt5x11extras5)
[ ${#need[@]} -eq 0 ] || "$root/scripts/setup.sh" extras "${need[@]}" || exit 1

if [ -z "$out" ]; then
    out=$(mktemp -d "${TMPDIR:-/tmp}/orvane-jalv.XXXXXX")
else
    mkdir -p "$out"
fi
out=$(cd "$out" && pwd)
lv2_path=$(cd "$lv2_path" && pwd)

# The part that runs on the virtual screen: this script again, under xvfb-run. Prints one
# "check: ..." line per finding.
session() {
    export LV2_PATH="$lv2_path" JACK_DEFAULT_SERVER="orvane-jalv-$$"
    jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$out/jackd.log" 2>&1 &
    local jack=$!
    sleep 2
    "jalv.$frontend" https://zav-audio.example/orvane/lv2 >"$out/jalv.log" 2>&1 &
    local host=$!
    sleep "$seconds"

    local size; size=$(xdpyinfo | awk '/dimensions:/ { print $2; exit }')
    shot() { ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size "$size" -i "$DISPLAY" -frames:v 1 "$out/$1.png"; }
    local window; window=$(xdotool search --name '^Orvane$' 2>/dev/null | head -n 1)
    if [ -z "$window" ]; then
        echo "check: no window named Orvane"
    else
        local w h; eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | sed 's/^WIDTH/w/; s/^HEIGHT/h/')"
        echo "window: ${w}x${h}"
        # The editor opens at 75 % of its 1000-pixel side; the host adds its menu bar.
        [ "$w" -ge 750 ] && [ "$h" -ge 750 ] || echo "check: window ${w}x${h} is smaller than the editor"
        shot before
        sleep 1
        shot still
        # The welcome card's close button, top right of the card, relative to the window.
        local wx wy; eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y)=' | sed 's/^X/wx/; s/^Y/wy/')"
        xdotool mousemove $((wx + 635)) $((wy + h - 750 + 114)) click 1
        sleep 2
        shot after
        if ! cmp -s "$out/before.png" "$out/still.png"; then
            echo "note: the screen changes on its own; the click check is not conclusive"
        elif cmp -s "$out/before.png" "$out/after.png"; then
            echo "check: the editor did not change after a click on the welcome card's close button"
        fi
    fi
    kill -0 "$host" 2>/dev/null || echo "check: the host died (see $out/jalv.log)"
    kill "$host" 2>/dev/null
    sleep 1
    kill -9 "$host" 2>/dev/null
    kill "$jack" 2>/dev/null
    wait
}
if [ "$on_screen" = 1 ]; then
    session
    exit 0
fi

report=$(timeout -k 10 $((seconds + 60)) xvfb-run -a -s "-screen 0 1920x1440x24" \
    "${BASH_SOURCE[0]}" --on-screen --lv2-path "$lv2_path" --frontend "$frontend" --seconds "$seconds" --out "$out" 2>&1)
echo "$report" | grep -v '^check:' || true
failed=0
if echo "$report" | grep '^check:'; then failed=1; fi
if ! echo "$report" | grep -q -E '^(window|check):'; then echo "check: the session did not run"; failed=1; fi
if grep -E 'JUCE Assertion failure|Leaked objects detected' "$out/jalv.log"; then failed=1; fi
echo "jalv-check: screenshots and logs in $out"
[ $failed -eq 0 ] && echo "jalv-check: passed" || echo "jalv-check: FAILED"
exit $failed
