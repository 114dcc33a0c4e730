#!/usr/bin/env bash
# Installs what building, running and testing Kestrune need on Debian 12, if missing.
set -euo pipefail

packages=(
  build-essential cmake                     # compiler and build
  qt6-base-dev qt6-base-dev-tools libgl-dev # Qt 6 Widgets
  openjdk-17-jdk-headless                   # Java runtime; the JDK builds the tests' key tool double
  fonts-noto-cjk                            # Chinese text in the window
  xvfb xdotool xclip x11-utils imagemagick  # real-window tests and screenshots
  desktop-file-utils                        # checks the installed desktop entry
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
