#!/bin/sh
# Builds keytool/launcher/KestruneLauncher.class, which the program carries, from its source:
# for Java 8, the oldest Java the pool runs on, and without debugging tables, so that the class
# depends on the source alone. Commit the class with the source it was built from.
#
#   scripts/build-launcher-class.sh [output folder]   (default: keytool/launcher)
#
# JAVAC names the compiler when it is not the javac on PATH.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/keytool/launcher"}
javac=${JAVAC:-javac}

mkdir -p "$out"
exec "$javac" --release 8 -g:none -encoding UTF-8 -d "$out" \
    "$root/keytool/launcher/KestruneLauncher.java"
