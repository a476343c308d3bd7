#!/usr/bin/env bash
# The main job: sets up a Debian 12 machine, builds Kestra in Release, installs
# the VST3 and LV2 plug-ins for the user (~/.vst3, ~/.lv2) with the factory
# presets (inside the LV2 bundle; as VST3 preset files), then renders the
# built-in demo program through the plug-in's processor with kestra-render and
# prints what happened (the audio and a picture of it land in out/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$(nproc)" --target Kestra_VST3 Kestra_LV2 Kestra_Standalone kestra_presets kestra-render

artefacts=build/release/Kestra_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/KESTRA.vst3" "$HOME/.lv2/KESTRA.lv2"
cp -R "$artefacts/VST3/KESTRA.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/KESTRA.lv2" "$HOME/.lv2/"
# Hosts keep the user's own presets in the same folder: the preset tool writes
# the factory files over their old selves, side by side, and removes only the
# factory copies that earlier versions put into a folder per category.
vst3presets="$HOME/.vst3/presets/VANTO/KESTRA"
build/release/kestra-presets --install-vst3 "$vst3presets"

echo "Installed:"
echo "  VST3        $HOME/.vst3/KESTRA.vst3"
echo "  LV2         $HOME/.lv2/KESTRA.lv2 (with the factory presets)"
echo "  Presets     $vst3presets (VST3)"
echo "  Standalone  $PWD/$artefacts/Standalone/KESTRA"

echo
echo "Rendering the built-in demo through Kestra:"
mkdir -p out
render=build/release/tools/kestra-render/kestra-render
"$render" --demo --report out/kestra-demo.png out/kestra-demo.wav
echo "  Report      $PWD/out/kestra-demo.png"
echo "  Renderer    $PWD/$render (see tools/kestra-render/README.md)"
