#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the whole test suite:
# the DSP core's tests and a bounded run of the saved-state fuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every test of the
# Release build (core, processor, hosted plug-ins, tools).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
export CTEST_OUTPUT_ON_FAILURE=1

echo "== Sanitizer build (clang): the DSP core's tests and the saved-state fuzzer"
# The fuzzer links the plug-in's shared code, so JUCE is compiled here too,
# with clang and instrumented, but none of the plug-in wrappers.
mkdir -p build
cmake -S . -B build/sanitize-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRA_SANITIZE="address;undefined" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKESTRA_WITH_PLUGIN=OFF -DKESTRA_WITH_FUZZ=ON -DKESTRA_WITH_BENCH=OFF -DKESTRA_WITH_TOOLS=OFF \
      > build/sanitize.log 2>&1 \
    || { cat build/sanitize.log; exit 1; }
cmake --build build/sanitize-clang -j"$jobs"
ctest --test-dir build/sanitize-clang -j"$jobs" --label-exclude tool

echo "== Release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs"
ctest --test-dir build/release -j"$jobs"
