#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: does nothing when all are present.
# --bench adds what bench/compare runs: the peer screenshot tools, ImageMagick for the background
# and python3-xlib for sending keys and watching windows.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libxcb1-dev libxcb-keysyms1-dev libxcb-shm0-dev libxcb-damage0-dev libx11-dev
  libjpeg62-turbo-dev zlib1g-dev libpng-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libjpeg-turbo-progs fonts-dejavu-core
  xvfb xauth xdotool xclip x11-utils x11-apps x11-xserver-utils trayer openbox dbus dbus-x11 python3 python3-dbus python3-gi
  desktop-file-utils
  clang ccache
  librsvg2-bin desktop-file-utils appstream lintian man-db
)

if [ "${1:-}" = --bench ]; then
  PACKAGES+=(scrot maim imagemagick flameshot python3-xlib)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
