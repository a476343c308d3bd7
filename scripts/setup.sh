#!/usr/bin/env bash
# Installs every system package the build, the tests and the tools need
# (Debian 12). Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache git
    # JUCE 7 and what its Linux modules link
    juce-modules-source lv2-dev libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev
    libgl-dev libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # tests, benchmarks and fuzzing
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
    # offline tools and the renderer
    libeigen3-dev libebur128-dev
    # a font for the text in the renderer's report pictures (drawn without a display)
    fonts-dejavu-core
    # a display server for tests that open windows, and what the Standalone's screenshots need
    xvfb xauth xdotool imagemagick x11-utils
    # a real LV2 host for the tests: jalv (its GTK flavour) on a JACK server with the dummy driver
    jalv jackd2
    # lv2info and lv2ls, which read the built bundle and its presets as a host does
    lilv-utils
    # a real host for both formats: Ardour 7 (ardour7-lua runs its sessions headless)
    ardour
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
