#!/usr/bin/env bash
# Regenerates the pictures of the editor in the README and the manual: the
# whole panel at 100 % playing the demo program, the gain-reduction history
# at 200 %, the equaliser strip at 200 % and a knob's tooltip at 100 %, drawn
# without a display by editor-shot.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j"$(nproc)" --target editor-shot
mkdir -p docs/images
build/release/tools/editor-shot/editor-shot docs/images/editor.png 100
build/release/tools/editor-shot/editor-shot docs/images/gr-history.png 200 history
build/release/tools/editor-shot/editor-shot docs/images/equaliser-strip.png 200 strip
build/release/tools/editor-shot/editor-shot docs/images/tooltip.png 100 tooltip
echo "wrote docs/images/editor.png, gr-history.png, equaliser-strip.png and tooltip.png"
