#!/usr/bin/env bash
# The LV2 editor in jalv.gtk3, a real host, on a JACK server of its own (dummy
# driver): choosing 150 % and then 100 % in the editor's size menu, as a user
# does with the mouse, makes the host's window follow each time, smaller as
# well as larger, and the last size chosen is kept as the user's for new
# editors. xdotool drives the mouse; xwininfo reads the window sizes.
# usage: jalv-editor-size.sh LV2_FOLDER PLUGIN_URI   (run it under xvfb-run)
set -u
lv2=$1
uri=$2
for program in jalv.gtk3 jackd jack_lsp xdotool xwininfo; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed (scripts/setup.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
server=kestra-size-$$
jackpid=
jalvpid=
finish() {
    [ -n "$jalvpid" ] && kill "$jalvpid" 2>/dev/null
    [ -n "$jackpid" ] && kill "$jackpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work" /dev/shm/*_"${server}"_* 2>/dev/null
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; echo "--- jalv:" >&2; cat "$work/jalv.log" >&2; exit 1; }

# Waits up to $1 seconds for the command after it to succeed.
until_true() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}

JACK_NO_AUDIO_RESERVATION=1 jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackpid=$!
export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1 NO_AT_BRIDGE=1
until_true 30 jack_lsp >/dev/null 2>&1 || { cat "$work/jackd.log"; echo "SKIP: the JACK server did not start"; exit 77; }

LV2_PATH=$lv2 jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
jalvpid=$!

geometry() { xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
top=
find_top() { top=$(xdotool search --pid "$jalvpid" --onlyvisible --name KESTRA 2>/dev/null | head -1); [ -n "$top" ]; }
until_true 60 find_top || fail "jalv showed no window"
# The plug-in's own window: the innermost child of the host's window.
plugin_window() {
    xwininfo -id "$top" -tree | awk '$1 ~ /^0x/ { d = match($0, /[^ ]/); if (d > depth) { depth = d; w = $1 } } END { print w }'
}
size_is() { # WINDOW WIDTH HEIGHT
    local width height
    read -r _ _ width height < <(geometry "$1")
    [ "$width" = "$2" ] && [ "$height" = "$3" ]
}
until_true 60 size_is "$(plugin_window)" 944 840 || fail "the editor did not open at 944 x 840"
read -r _ _ _ frame < <(geometry "$top")
bar=$((frame - 840)) # the host's menu bar above the editor

popup=
find_popup() { # the window that was not there before the click
    popup=$(comm -13 <(echo "$1") <(xdotool search --pid "$jalvpid" --onlyvisible 2>/dev/null | sort) | head -1)
    [ -n "$popup" ]
}

stable_geometry() { # waits until the window's geometry reads the same twice in a row
    local last= now
    for _ in $(seq 50); do
        now=$(geometry "$1")
        [ -n "$now" ] && [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.1
    done
    return 1
}

pick() { # the percent the editor shows, the percent to choose; says whether the menu opened
    local shown=$1 wanted=$2 px py pw ph before
    read -r px py _ _ < <(geometry "$(plugin_window)")
    before=$(xdotool search --pid "$jalvpid" --onlyvisible 2>/dev/null | sort)
    # The size menu's middle, at panel coordinates (548, 105).
    xdotool mousemove $((px + 548 * shown / 100)) $((py + 105 * shown / 100)) click 1
    until_true 15 find_popup "$before" && stable_geometry "$popup" || return 1
    read -r px py pw ph < <(geometry "$popup")
    # Seven items, 50 % to 200 %, from the top of the menu. The pointer rests
    # on the item before the click, as a hand does.
    local item=$(((wanted - 50) / 25))
    xdotool mousemove $((px + pw / 2)) $((py + (2 * item + 1) * ph / 14))
    sleep 0.3
    xdotool click 1
}

choose() { # the percent the editor shows, the percent to choose
    local shown=$1 wanted=$2 attempt
    local w=$((944 * wanted / 100)) h=$((840 * wanted / 100))
    # A click a loaded machine's menu missed is tried again.
    for attempt in 1 2 3; do
        pick "$shown" "$wanted" && until_true 20 size_is "$(plugin_window)" $w $h && break
        xdotool key Escape 2>/dev/null
        [ $attempt -eq 3 ] && fail "the editor is not at $w x $h after choosing $wanted %"
    done
    until_true 20 size_is "$top" $w $((h + bar)) || fail "the host's window did not follow to $wanted % ($(geometry "$top"))"
    echo "$wanted %: editor $w x $h, window $(geometry "$top" | cut -d' ' -f3,4)"
}

choose 100 150
choose 150 100
choose 100 150
choose 150 100

# Closing the window keeps the last size the user chose for new editors.
kill "$jalvpid"
until_true 30 test ! -d "/proc/$jalvpid" || fail "jalv did not end"
wait "$jalvpid" 2>/dev/null
jalvpid=
settings=$HOME/.config/VANTO/Kestra/Kestra.settings
grep -q 'name="uiSize" val="100"' "$settings" 2>/dev/null || fail "the settings file does not hold 100 %: $(cat "$settings" 2>/dev/null)"
echo "kept for new editors: 100 %"
extra=$(cd "$HOME" && find . -mindepth 1 -maxdepth 1 ! -name .config ! -name .cache ! -name .local)
[ -z "$extra" ] || fail "new in the home folder: $extra"
