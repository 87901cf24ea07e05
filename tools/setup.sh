#!/usr/bin/env bash
# Installs every Debian package Quindle needs to build, run and test. Safe to run again: packages that
# are already present are skipped, and apt is only consulted when something is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git clang-format lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev appstream
  # random sequences, shrunk when one fails (the preference store's model test)
  librapidcheck-dev
  # the reference chess engine the engine benchmark is timed against
  stockfish
  # the reference physics engine Fruit Merge's step benchmark is timed against
  libbox2d-dev
  # GUI stack
  libgtk-4-dev libadwaita-1-dev librsvg2-dev libgdk-pixbuf-2.0-dev libcairo2-dev libpango1.0-dev
  libfontconfig-dev libgraphene-1.0-dev
  # the allocator the program and its benchmarks are linked with (see the top CMakeLists.txt)
  libmimalloc-dev
  # text, data and network helpers
  libicu-dev libpsl-dev libidn2-dev nlohmann-json3-dev libyaml-cpp-dev libfmt-dev
  # HTTP bodies: zlib linked, Brotli and Zstandard declarations only (opened at run time)
  zlib1g-dev libbrotli-dev libzstd-dev
  # declarations only: the sound server library is still loaded at run time
  libpulse-dev
  # loaded at run time with dlopen
  libcurl4 libpulse0
  # the scripts of the program's languages: Arabic and Devanagari (Noto), Chinese, Japanese, Korean
  fonts-noto-core fonts-noto-cjk
  # the B612 digit font one game's board draws with (its regular face and licence are committed with it)
  fonts-b612
  # test services: virtual display, session bus, sound server, real keyboard and mouse input
  xvfb xauth dbus pulseaudio xdotool
  # the accessibility bus the scripts that read roles run the program on (its bus launcher)
  at-spi2-core
  # the window an end-to-end script clicks to switch away from the program (Python's tkinter)
  python3-tk
  # the end-to-end scripts (tests/e2e and each game's e2e folder)
  python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
