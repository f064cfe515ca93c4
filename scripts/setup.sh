#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libvorbis-dev libepoxy-dev libglm-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev ca-certificates
  libfreetype-dev fonts-noto-cjk fonts-dejavu-core libstb-dev libcli11-dev
  libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl1 libegl-mesa0 xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
