#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when missing.
SNV_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libxcb1-dev libsqlite3-dev sqlite3 libmpv-dev libcurl4-openssl-dev libcdio-dev
  # The web engine; -bin holds its helper process, which the -dev package only recommends.
  qt6-webengine-dev libqt6webenginecore6-bin
  libgtest-dev libgmock-dev libbenchmark-dev
  # The recorder and the broadcaster: the encoder program and the stream server.
  ffmpeg icecast2
  # The sound server the real-player tests play into (a server of their own, with a null sink).
  pulseaudio
  # The test FTP server of the transfer tests (run with Debian's python3).
  python3-pyftpdlib python3-openssl
  xvfb xauth
  # The window manager the window-stacking test runs under, and the X11 tools it reads and clicks with.
  openbox x11-utils xdotool
  # The fonts the windows are laid out with: a proportional and a fixed-pitch family.
  fonts-dejavu-core
  # The formatter the tree is checked with (scripts/check_format.sh).
  clang-format
)

snv_install_deps() {
  local missing=()
  local p
  for p in "${SNV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
