#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need.
# Safe to run again: it asks apt only for what is missing, and never prompts.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/apt-get.sh"

packages=(
  build-essential cmake ninja-build ccache mold pkg-config git clang-format
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools
  qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-websockets-dev qt6-connectivity-dev qt6-positioning-dev
  qt6-networkauth-dev qt6-svg-dev qt6-5compat-dev qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-qpa-plugins qt6-image-formats-plugins libqt6opengl6-dev
  libqt6sql6-sqlite qtkeychain-qt6-dev libgl-dev
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qt-labs-settings qml6-module-qt-labs-qmlmodels
  qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia qml6-module-qtpositioning
  qml6-module-qtwebsockets qml6-module-qttest qml6-module-qtcore
  libsodium-dev libssl-dev zlib1g-dev libbenchmark-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  xvfb xauth libxml2-utils nodejs
  fonts-roboto fonts-inter fonts-dseg fonts-dejavu-core openssl dbus-daemon curl
  zip unzip python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm ships with some Node.js builds; install Debian's only where none is there.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "install-deps: everything is installed"
fi
