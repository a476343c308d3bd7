#!/usr/bin/env bash
# The Standalone under a user's hand, on a virtual display: X's own pointer
# and keyboard events (xdotool) and pictures of the screen (ImageMagick).
#   - dragging the REDUCTION knob changes its pixels, and a double-click
#     brings back exactly the pixels it had at its default;
#   - resting the pointer on the knob shows its tooltip, which goes when
#     the pointer leaves;
#   - a right-click on the knob opens its menu, and Escape closes it.
# usage: standalone-hand.sh STANDALONE
# It starts a virtual display of its own (xvfb-run) and skips (exit 77),
# saying why, where the display tools are missing. With KESTRA_HAND_SHOTS set
# to a folder, the pictures are kept there.
set -u
app=$1
for program in xvfb-run xdotool xwininfo import compare; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup.sh installs it)"; exit 77; }
done
[ -x "$app" ] || { echo "FAIL: no Standalone at $app" >&2; exit 1; }
if [ -z "${KESTRA_HAND_DISPLAY:-}" ]; then
    KESTRA_HAND_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

source "$(dirname "$0")/standalone-session.sh"

# The REDUCTION knob of the first unit in the panel's design (PanelGeometry.h)
# and the centre of its turning part, above its 20-pixel text box.
knob_box=(188 320 90 87)
knob_x=$((188 + 45))
knob_y=$((320 + (87 - 20) / 2))

# Moves the pointer off the window (no hover, no tooltip) and lets it settle.
rest() {
    xdotool mousemove 2 2
    sleep 0.8
}

# A picture of a part of the panel: x y w h in design pixels.
shoot() {
    local out=$1 x=$2 y=$3 w=$4 h=$5
    import -window root -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage "$out"
}

differing() {
    compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}'
}

start
rest
shoot "$work/default.png" "${knob_box[@]}"

# A drag upwards in small moves, as a hand makes it.
xdotool mousemove $((ox + knob_x)) $((oy + knob_y)) mousedown 1
for _ in $(seq 6); do xdotool mousemove_relative -- 0 -10; sleep 0.05; done
xdotool mouseup 1
rest
shoot "$work/dragged.png" "${knob_box[@]}"
moved=$(differing "$work/default.png" "$work/dragged.png")
[ "$moved" -gt 100 ] || fail "the drag changed only $moved pixels of the knob"

xdotool mousemove $((ox + knob_x)) $((oy + knob_y)) click --repeat 2 --delay 80 1
rest
shoot "$work/reset.png" "${knob_box[@]}"
left=$(differing "$work/default.png" "$work/reset.png")
[ "$left" -eq 0 ] || fail "after a double-click $left pixels of the knob differ from its default"
echo "drag: $moved pixels changed; double-click: back to the default's pixels"

# Below and right of the pointer: where the tooltip and the menu open.
menu_area=(240 340 220 80)
shoot "$work/before-menu.png" "${menu_area[@]}"

# (Not where the double-click pressed: JUCE shows no tip at the point of
# the last press.)
xdotool mousemove $((ox + knob_x + 8)) $((oy + knob_y - 8))
sleep 1.2
shoot "$work/tooltip.png" "${menu_area[@]}"
rest
shoot "$work/after-tooltip.png" "${menu_area[@]}"
shown=$(differing "$work/before-menu.png" "$work/tooltip.png")
gone=$(differing "$work/before-menu.png" "$work/after-tooltip.png")
[ "$shown" -gt 200 ] || fail "resting on the knob showed no tooltip ($shown pixels changed)"
[ "$gone" -eq 0 ] || fail "the tooltip left $gone pixels behind"
echo "hover: a tooltip showed ($shown pixels) and went"

# A right-click opens a menu beside the pointer; Escape closes it.
xdotool mousemove $((ox + knob_x)) $((oy + knob_y)) click 3
sleep 0.8
shoot "$work/menu.png" "${menu_area[@]}"
xdotool key Escape
rest
shoot "$work/after-menu.png" "${menu_area[@]}"
opened=$(differing "$work/before-menu.png" "$work/menu.png")
closed=$(differing "$work/before-menu.png" "$work/after-menu.png")
[ "$opened" -gt 200 ] || fail "a right-click showed no menu ($opened pixels changed)"
[ "$closed" -eq 0 ] || fail "the menu left $closed pixels behind"
echo "right-click: a menu opened ($opened pixels) and closed"
stop
if [ -n "${KESTRA_HAND_SHOTS:-}" ]; then
    mkdir -p "$KESTRA_HAND_SHOTS" && cp "$work"/*.png "$KESTRA_HAND_SHOTS"/
fi
echo "PASS"
