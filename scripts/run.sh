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

bash scripts/install.sh build/release

echo
echo "Rendering the built-in demo through Kestra:"
mkdir -p out
render=build/release/tools/kestra-render/kestra-render
"$render" --demo --report out/kestra-demo.png out/kestra-demo.wav
echo "  Report      $PWD/out/kestra-demo.png"
echo "  Renderer    $PWD/$render (see tools/kestra-render/README.md)"
