#!/usr/bin/env bash
# Regenerates the README's pictures of the editor: the whole panel at 100 %
# playing the demo program, the gain-reduction history at 200 % and the
# equaliser strip at 200 %, drawn without a display by editor-shot.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j"$(nproc)" --target editor-shot
mkdir -p docs/images
build/release/tools/editor-shot/editor-shot docs/images/editor.png 100
build/release/tools/editor-shot/editor-shot docs/images/gr-history.png 200 history
build/release/tools/editor-shot/editor-shot docs/images/equaliser-strip.png 200 strip
echo "wrote docs/images/editor.png, docs/images/gr-history.png and docs/images/equaliser-strip.png"
