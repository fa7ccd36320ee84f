#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing Quorlen needs
# (only what is missing), then configures and builds into build/ (or $QUORLEN_BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpng-dev libjpeg-dev libgif-dev libwmf-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool dbus-daemon imagemagick icoutils hyperfine
  libimage-exiftool-perl libjpeg-turbo-progs pngquant
  desktop-file-utils appstream
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  gdk-pixbuf-tests libgdk-pixbuf2.0-bin nsis-common libglib2.0-bin shared-mime-info
  fonts-dejavu-core fonts-liberation
  librsvg2-dev librsvg2-bin libwebp-dev webp
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${QUORLEN_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${QUORLEN_BUILD_TYPE:-RelWithDebInfo} \
  -DQUORLEN_WERROR=${QUORLEN_WERROR:-OFF}
cmake --build "$build" -j2
