#!/usr/bin/env bash
# Installs what building, running and testing Kestrune need on Debian 12, if missing.
set -euo pipefail

packages=(
  build-essential cmake                     # compiler and build
  qt6-base-dev qt6-base-dev-tools libgl-dev # Qt 6 Widgets
  qt6-translations-l10n                     # Qt's own dialogs and menus in Chinese
  libssl-dev                                # OpenSSL's libcrypto: checks the tool's values
  libyaml-cpp-dev                           # yaml-cpp: reads YAML configurations on the 检查 page
  libxcb1-dev                               # X11 event types: a window destroyed from outside
  openjdk-17-jdk-headless                   # Java runtime; the JDK builds the tests' key tool double
  fonts-noto-cjk                            # Chinese text in the window
  xvfb xdotool xclip x11-utils imagemagick  # real-window tests and screenshots
  libyaml-snake-java                        # tests only: SnakeYAML, Spring Boot's YAML parser, reads the YAML snippets
  dbus-daemon at-spi2-core libglib2.0-bin   # real-window tests: the accessibility bus
  openbox                                   # a window manager: minimising and stacking in the tests
)
bash "$(dirname "$0")/install-missing.sh" "${packages[@]}"
