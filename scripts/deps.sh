#!/usr/bin/env bash
# Installs the Debian packages Quillet needs to build, run and test.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl1-mesa-dev
  libsodium-dev libsqlite3-dev libpq-dev libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev mdbtools-dev libpg-query-dev libprotobuf-c-dev
  qtkeychain-qt6-dev libgtest-dev libbenchmark-dev librapidcheck-dev
  poppler-utils postgresql desktop-file-utils
  xvfb openbox xdotool iproute2 libxcb1-dev
  fonts-liberation fonts-dejavu-core fonts-noto-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
