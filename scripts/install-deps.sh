#!/usr/bin/env bash
# Installs every system package the project builds, tests and runs with (Debian).
# Quick when all is there: apt is only called for what is missing.
set -euo pipefail

packages=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config git
  # the linker both builds use: the programs each link the whole engine, which it does quickly
  lld
  libgtest-dev libgmock-dev libbenchmark-dev
  # a strict XML reader for the tests of written property lists
  libxml2-dev
  # the format check
  clang-format
  # fuzz targets: clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # engine libraries
  zlib1g-dev libminizip-dev libtinyxml2-dev uthash-dev libxxhash-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev
  # text lengths in UTF-16 units and whole-character boundaries, as the platform's strings count them;
  # the platform's text drawing: bidirectional order and line breaks (ICU), shaping (HarfBuzz)
  libicu-dev libharfbuzz-dev
  # navigation meshes (Recast/Detour) and 3D physics (Bullet)
  librecast-dev libbullet-dev
  # fonts the text tests render
  fonts-dejavu-core
  # the system font has no Chinese, Japanese or Korean letters: this one supplies them
  fonts-wqy-zenhei
  # nor emoji (these are in colour, as the platform draws them), nor Thai and Devanagari
  fonts-noto-color-emoji fonts-freefont-ttf
  # a font whose pair kerning reaches blank glyphs, as many a Helvetica's does
  fonts-liberation2
  # platform stand-in: window, input, timing, GL ES 2.0 through Mesa
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  # platform stand-in: HTTP and TLS, JSON
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  # local HTTP and HTTPS test server
  libcpp-httplib-dev
  # platform stand-in: sound output and sound-file decoding
  libopenal-dev libsndfile1-dev
  # platform stand-in: the desktop's link opener (xdg-open), for links opened in a window
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
