#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Halvoran
# needs. Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev libgl-dev
  libsqlite3-dev libqrencode-dev zlib1g-dev
  libssl-dev # TLS of the server's connections, its certificate, and the password hashes
  openssl curl # the TLS tests speak to the server with them
  libxlsxwriter-dev # the report's workbook export writes .xlsx through it
  unrtf # the export tests read the rich text back with it
  clang-format # scripts/format-check.sh checks the code's layout
  python3 # the TLS tests run the protocol document's Python examples against the server
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-core fonts-dejavu-core
  poppler-utils zbar-tools xvfb xauth
  # The client's start tests run the programs on Xvfb with Debian's standard
  # small window manager and without one, find the windows and read their
  # frames with the X tools, and type the login on the X keyboard.
  openbox x11-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
