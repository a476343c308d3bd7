#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything and runs the whole test suite:
# the DSP core's tests and a bounded run of the saved-state fuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer; the processor's, the
# editor's and the equaliser's tests under ThreadSanitizer, where audio, the
# message thread and state loads run at once; then every test of the Release
# build (core, processor, hosted plug-ins, tools).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
# Every clone shares the compiler cache: paths below the checkout are hashed
# relative to it, and the working directory is not hashed (the sanitizer
# builds write checkout-relative paths into their debug information).
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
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

echo "== ThreadSanitizer build (clang): the processor, editor and equaliser tests"
# The plug-in's shared code (JUCE included) is instrumented; only the three
# test programs are built, no wrapper. Any report fails the test it comes from.
cmake -S . -B build/tsan-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRA_SANITIZE=thread \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKESTRA_WITH_PLUGIN=ON -DKESTRA_WITH_HOST_TESTS=OFF -DKESTRA_WITH_BENCH=OFF -DKESTRA_WITH_TOOLS=OFF \
      > build/tsan.log 2>&1 \
    || { cat build/tsan.log; exit 1; }
cmake --build build/tsan-clang -j"$jobs" --target kestra_plugin_tests kestra_editor_tests kestra_core_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
# The threaded suites (StateThreads: a host thread saving and loading states
# while audio runs and the message thread compares; LiveEditor: an open editor
# animating from a playing processor while the message thread loads states)
# and every other processor and editor test, except the long single-threaded
# measurements of the sound, which take minutes each here with no second
# thread to watch (the Release build runs them).
ctest --test-dir build/tsan-clang -j"$jobs" --label-regex "plugin|editor" \
      --exclude-regex "^EqualiserStage\.(ResponseMatchesTheAnalogModel|KnobSweepsAndSwitchesDoNotClick)$"
# The equaliser's designs asked for from the message thread while audio runs,
# and the per-rate cache shared by the threads.
ctest --test-dir build/tsan-clang -j"$jobs" --label-regex core --tests-regex "^(Predesign|TesselStage)\.|^Dsp\.RateCache"
unset TSAN_OPTIONS

echo "== Release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j"$jobs"
ctest --test-dir build/release -j"$jobs"
