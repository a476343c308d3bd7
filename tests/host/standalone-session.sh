# The Standalone's window on a virtual display, for the scripts that drive it
# as a user would (sourced; they define `app`). Sourcing makes a scratch
# folder `work` (removed on exit, with the Standalone stopped) holding a
# fresh HOME, so the user's own settings and presets stay out of it, and
# `fail`, which says why and exits.
#   start: starts the Standalone, waits for its window and sets `ox`/`oy`,
#          the screen position of the editor's top-left corner at 100 %;
#   stop:  closes it.

work=$(mktemp -d)
export HOME=$work/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
pid=
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start() {
    "$app" >"$work/app.log" 2>&1 &
    pid=$!
    wid=
    for _ in $(seq 80); do
        sleep 0.25
        wid=$(xdotool search --pid "$pid" 2>/dev/null | tail -1)
        [ -n "$wid" ] && xwininfo -id "$wid" | grep -q "Map State: IsViewable" && break
    done
    [ -n "$wid" ] || fail "no window appeared"
    sleep 1.5
    # The editor fills the window's bottom, inside a border as wide at the
    # bottom as at the sides; above it are the title bar and the Standalone's
    # notice about its muted input.
    read -r wx wy ww wh < <(xwininfo -id "$wid" |
        awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    border=$(((ww - 944) / 2))
    ox=$((wx + border))
    oy=$((wy + wh - border - 840))
    [ "$border" -ge 0 ] && [ "$border" -le 10 ] || fail "window $ww x $wh is not the editor at 100 %"
}

stop() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
