#!/usr/bin/env bash
# Starts the Standalone on a virtual display and checks that its window shows
# the editor at the design size (944 x 840 inside the window's frame).
# usage: standalone-window.sh STANDALONE   (run it under xvfb-run)
set -u
app=$1
export HOME=$(mktemp -d)   # no settings file: the editor opens at 100 %
trap 'kill $pid 2>/dev/null; rm -rf "$HOME"' EXIT

"$app" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 60); do
    sleep 0.5
    for wid in $(xdotool search --pid $pid 2>/dev/null); do
        size=$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
        read -r w h <<<"$size"
        if [ "${w:-0}" -ge 944 ] && [ "${h:-0}" -ge 840 ] && [ "$w" -le 1000 ] && [ "$h" -le 960 ]; then
            echo "window $w x $h"
            exit 0
        fi
    done
done
echo "no window of the editor's size appeared" >&2
exit 1
