#!/usr/bin/env bash
# Installs the built plug-ins for the user: the VST3 in ~/.vst3, the LV2 (with
# its factory presets) in ~/.lv2, and the VST3 factory presets where VST3
# hosts look for them. Nothing else in the home folder is touched.
# usage: install.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

artefacts=$(dirname "$(ls -d "$build"/Kestra_artefacts/*/VST3 | head -1)")
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/KESTRA.vst3" "$HOME/.lv2/KESTRA.lv2"
cp -R "$artefacts/VST3/KESTRA.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/KESTRA.lv2" "$HOME/.lv2/"
# Hosts keep the user's own presets in the same folder: the preset tool writes
# the factory files over their old selves, side by side, and removes only the
# factory copies that earlier versions put into a folder per category.
vst3presets="$HOME/.vst3/presets/VANTO/KESTRA"
"$build/kestra-presets" --install-vst3 "$vst3presets"

echo "Installed:"
echo "  VST3        $HOME/.vst3/KESTRA.vst3"
echo "  LV2         $HOME/.lv2/KESTRA.lv2 (with the factory presets)"
echo "  Presets     $vst3presets (VST3)"
echo "  Standalone  $PWD/$artefacts/Standalone/KESTRA (ALSA or JACK; its settings in ~/.config/KESTRA.settings)"
