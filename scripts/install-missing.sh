#!/usr/bin/env bash
# Installs the named Debian packages that are not installed yet (apt, with sudo unless root).
# Without root and without sudo, it says what to install and how, and stops.
set -euo pipefail

missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    cat >&2 <<MESSAGE
These Debian packages are missing: ${missing[*]}

Installing them needs root, and sudo is not installed. Install them as root, for example
with the root password:

  su -c "apt-get update && apt-get install --no-install-recommends ${missing[*]}"

then run this command again.
MESSAGE
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update -q >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
