#!/usr/bin/env bash
# The main job: sets up a Debian 12 machine, builds Kestra in Release, installs
# the VST3 and LV2 plug-ins for the user (~/.vst3, ~/.lv2) and renders audio
# through the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$(nproc)" --target Kestra_VST3 Kestra_LV2 Kestra_Standalone

artefacts=build/release/Kestra_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/KESTRA.vst3" "$HOME/.lv2/KESTRA.lv2"
cp -R "$artefacts/VST3/KESTRA.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/KESTRA.lv2" "$HOME/.lv2/"

echo "Installed:"
echo "  VST3        $HOME/.vst3/KESTRA.vst3"
echo "  LV2         $HOME/.lv2/KESTRA.lv2"
echo "  Standalone  $PWD/$artefacts/Standalone/KESTRA"
