#!/usr/bin/env bash
# The Standalone's user presets under a user's hand, on a virtual display
# (xdotool for X's pointer and keyboard, ImageMagick for the screen's pixels):
# COMPRESS / LIMIT set to LIMIT, the settings saved from the preset menu's
# "Save preset…" under a typed name, the Standalone closed and started again
# (at its defaults: COMPRESS), the preset found in the menu and chosen, and
# LIMIT lit again.
# usage: standalone-presets.sh STANDALONE   (run it under xvfb-run)
set -u
app=$1
for program in xdotool xwininfo import; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup.sh installs it)"; exit 77; }
done

source "$(dirname "$0")/standalone-session.sh"
presets=$HOME/.local/share/VANTO/Kestra/Presets

# Places in the panel's design (PanelGeometry.h): the preset menu and the
# first unit's LIMIT button.
menu_x=$((22 + 205 / 2)); menu_y=$((91 + 29 / 2))
limit_x=222; limit_y=422

click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.6; }

# Whether the LIMIT button is lit (orange) rather than dark.
limit_lit() {
    local rgb
    rgb=$(import -window root -crop 1x1+$((ox + limit_x - 30))+$((oy + limit_y)) -depth 8 txt:- | grep -o 'srgb([0-9,]*)' | tr -dc '0-9,')
    IFS=, read -r r g b <<<"$rgb"
    [ "${r:-0}" -gt 180 ] && [ "${b:-255}" -lt 100 ]
}

# Opens the preset menu and chooses the entry that many steps up from its end.
choose_from_end() {
    click $menu_x $menu_y
    for _ in $(seq "$1"); do xdotool key Up; sleep 0.15; done
    xdotool key Return
    sleep 1
}

start
limit_lit && fail "LIMIT is lit in a fresh Standalone"
click $limit_x $limit_y
limit_lit || fail "LIMIT did not light"

# Up from the end: "Show presets folder", then "Save preset…" (Rename and
# Delete are greyed out while there are no presets of one's own).
choose_from_end 2
xdotool type --delay 30 "Hand Made"
xdotool key Return
sleep 1
[ -s "$presets/Hand Made.kestrapreset" ] || fail "no preset file after Save preset…: $(ls -A "$presets" 2>&1)"
echo "saved $(stat -c %s "$presets/Hand Made.kestrapreset") bytes"
stop

start
limit_lit && fail "LIMIT is lit after the restart, before any preset"
# Up from the end: Show presets folder, Delete…, Rename…, Save preset…, then
# the last preset of one's own.
choose_from_end 5
limit_lit || fail "choosing \"Hand Made\" from the menu did not bring LIMIT back"
echo "found and chose \"Hand Made\" after a restart"
stop
exit 0
