#!/usr/bin/env bash
# Installs the plug-ins and renders the demo as scripts/run.sh does, with HOME
# pointed at an empty folder (and no XDG_CONFIG_HOME), then checks that the
# home folder holds nothing new but .vst3 and .lv2 (and what may live under
# .config or .local), with the VST3 factory presets side by side.
# usage: install-home.sh REPOSITORY BUILD_DIR [KESTRA_RENDER]
set -eu
repo=$1
build=$2
render=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
export HOME=$work/home
unset XDG_CONFIG_HOME

bash "$repo/scripts/install.sh" "$build" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
if [ -n "$render" ]; then
    "$render" --demo --quiet "$work/demo.wav"
fi

status=0
for entry in $(cd "$HOME" && find . -mindepth 1 -maxdepth 1 | sort); do
    case "$entry" in
        ./.vst3|./.lv2|./.config|./.local) ;;
        *) echo "FAIL: new in the home folder: $entry"; status=1 ;;
    esac
done
presets=$HOME/.vst3/presets/VANTO/KESTRA
count=$(find "$presets" -maxdepth 1 -name '*.vstpreset' | wc -l)
[ "$count" -eq 16 ] || { echo "FAIL: $count VST3 presets at the top of $presets, not 16"; status=1; }
[ -z "$(find "$presets" -mindepth 1 -type d)" ] || { echo "FAIL: folders inside $presets"; status=1; }
[ -f "$HOME/.vst3/KESTRA.vst3/Contents/x86_64-linux/KESTRA.so" ] || { echo "FAIL: no VST3 installed"; status=1; }
[ -f "$HOME/.lv2/KESTRA.lv2/manifest.ttl" ] || { echo "FAIL: no LV2 installed"; status=1; }
# The bundle's metadata: no empty URIs, a license, and the UI's resizing where
# hosts read it.
if grep -l '<>' "$HOME"/.lv2/KESTRA.lv2/*.ttl "$HOME"/.lv2/KESTRA.lv2/presets/*.ttl 2>/dev/null; then
    echo "FAIL: empty URIs in the LV2 bundle"; status=1
fi
grep -Eq '^[[:space:]]*doap:license <[a-z]+://[^>]+> ;' "$HOME/.lv2/KESTRA.lv2/dsp.ttl" \
    || { echo "FAIL: the LV2 plug-in names no license"; status=1; }
grep -q 'lv2:optionalFeature ui:noUserResize' "$HOME/.lv2/KESTRA.lv2/manifest.ttl" \
    || { echo "FAIL: the LV2 manifest does not say that the plug-in sizes its window"; status=1; }
[ $status -eq 0 ] && echo "home folder after installing: $(cd "$HOME" && ls -A | tr '\n' ' ')"
exit $status
