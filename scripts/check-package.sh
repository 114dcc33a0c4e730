#!/usr/bin/env bash
# Builds the installable package and checks it the way a user gets it: its name, fields and
# files, its desktop entry, an install with its dependencies, and the installed program
# starting, offscreen and on an X server, where its window must carry the icon; beside it
# kestrune-check, run on a file or two, and both manual pages, rendered without a warning.
#
# As root (or with password-less sudo) the package is installed on this machine with apt and
# removed again afterwards, unless it was installed before; otherwise it is unpacked into a
# throwaway root.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-package: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
installed_here=no
xserver=""
program=""
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
  [ "$installed_here" = no ] || $sudo apt-get remove -y -q kestrune >/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

bash scripts/setup-debian.sh --package

# --- The package file ----------------------------------------------------------------------
deb=$(bash scripts/package.sh | tail -n 1)
# Debian's own checks of a package: policy, file layout, compression, desktop entry.
lintian --fail-on error,warning "$deb" 2> >(grep -v "running with root privileges" >&2) ||
  fail "lintian finds faults in $deb"
version=$(sed -n 's/^project(Kestrune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kestrune_${version}_${arch}.deb" ] ||
  fail "the package is named $(basename "$deb"), not kestrune_${version}_${arch}.deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestrune ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), project version $version"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libyaml-0-2 fonts-noto-cjk qt6-translations-l10n; do
  grep -q "\b$needed\b" <<<"$(field Depends)" || fail "Depends lacks $needed: $(field Depends)"
done
grep -q "default-jre-headless" <<<"$(field Recommends)" ||
  fail "Recommends lacks a Java runtime: $(field Recommends)"
changelog_version=$(sed -n '1s/^kestrune (\([^)]*\)).*/\1/p' packaging/debian/changelog)
[ "$changelog_version" = "$version" ] ||
  fail "the newest entry of packaging/debian/changelog is $changelog_version, not $version"

# The same files as `cmake --install` puts under a prefix, and the ones a user needs.
cmake --install build-package --prefix "$scratch/prefix/usr" >/dev/null
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$scratch/packaged"
diff -u "$scratch/installed" "$scratch/packaged" || fail "the package and cmake --install differ"
for file in ./usr/bin/kestrune ./usr/bin/kestrune-check ./usr/share/applications/kestrune.desktop \
  ./usr/share/icons/hicolor/scalable/apps/kestrune.svg ./usr/share/man/man1/kestrune.1.gz \
  ./usr/share/man/man1/kestrune-check.1.gz \
  ./usr/share/doc/kestrune/copyright ./usr/share/doc/kestrune/changelog.gz \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/kestrune.png; do
  grep -qxF "$file" "$scratch/packaged" || fail "the package lacks $file"
done
for size in 16 24 32 48 64 128 256; do
  png="$scratch/prefix/usr/share/icons/hicolor/${size}x${size}/apps/kestrune.png"
  [ "$(identify -format '%w %h' "$png")" = "$size $size" ] || fail "$png is not ${size}x${size}"
done

# --- Installed ------------------------------------------------------------------------------
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo -n"; fi
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  if ! dpkg-query -W -f='${Status}' kestrune 2>/dev/null | grep -q "install ok installed"; then
    installed_here=yes
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$deb" >/dev/null
  dpkg-query -W -f='${Version}' kestrune | grep -qxF "$version" || fail "dpkg does not list kestrune $version"
  root=""
  echo "check-package: installed $deb with apt"
else
  dpkg-deb -x "$deb" "$scratch/root"
  root="$scratch/root"
  echo "check-package: not root; unpacked $deb into $root"
fi
binary="$root/usr/bin/kestrune"
entry="$root/usr/share/applications/kestrune.desktop"

desktop-file-validate "$entry" || fail "$entry does not validate"
checker="$root/usr/bin/kestrune-check"
[ -x "$checker" ] || fail "$checker is not executable"
missing=$(ldd "$binary" "$checker" | grep "not found" || true)
[ -z "$missing" ] || fail "libraries not found: $missing"
for page in kestrune kestrune-check; do
  manual="$root/usr/share/man/man1/$page.1.gz"
  gzip -t "$manual" || fail "the manual page $page(1) is not gzip"
  # man's own warnings (groff's, -ww): a line it cannot lay out, a request it does not know.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1) renders with warnings: $warnings"
  [ "$(LC_ALL=C.UTF-8 man -E UTF-8 -l "$manual" 2>/dev/null | wc -l)" -gt 20 ] ||
    fail "$page(1) renders to next to nothing"
done

# kestrune-check: its version, a readable configuration with nothing wrong that decides the
# status (a plain password, the stat filter: notes at most), and a missing file.
[ "$("$checker" --version)" = "kestrune-check $version" ] ||
  fail "kestrune-check --version prints '$("$checker" --version 2>&1)', not 'kestrune-check $version'"
mkdir "$scratch/config"
printf 'spring.datasource.url=jdbc:h2:mem:test\nspring.datasource.username=sa\nspring.datasource.password=abc\nspring.datasource.druid.filters=stat\n' \
  >"$scratch/config/application.properties"
status=0
"$checker" "$scratch/config" >"$scratch/check.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "kestrune-check on a plain configuration ended with $status, not 0: $(cat "$scratch/check.log")"
grep -q '检查了 1 个文件：0 个错误' "$scratch/check.log" ||
  fail "kestrune-check printed no summary of one file without errors: $(cat "$scratch/check.log")"
status=0
"$checker" "$scratch/config/missing.properties" >"$scratch/check.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "kestrune-check on a missing file ended with $status, not 2: $(cat "$scratch/check.log")"
echo "check-package: kestrune-check $version runs; its exit status for a plain file 0, for a missing one 2"

# Offscreen: it starts, takes its lock and stays up until it is closed.
runtime="$scratch/runtime-offscreen"
mkdir -m 700 "$runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$binary" >"$scratch/offscreen.log" 2>&1 &
program=$!
sleep 3
kill -0 "$program" 2>/dev/null || fail "offscreen, it ended at once: $(cat "$scratch/offscreen.log")"
[ -e "$runtime/Kestrune.lock" ] || fail "offscreen, it holds no lock"
kill "$program" && wait "$program" 2>/dev/null || true
program=""
echo "check-package: starts offscreen"

# On an X server: its window, captioned with the package's version, carries the icon and the
# class the desktop entry names.
mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/displayfd" >/dev/null 2>&1 &
xserver=$!
read -r -t 20 number <"$scratch/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$number"
runtime="$scratch/runtime-x"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" "$binary" >"$scratch/x.log" 2>&1 &
program=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Kestrune${version//./\\.}\$" | head -n 1) ||
  true
[ -n "$window" ] || fail "no window captioned Kestrune$version: $(cat "$scratch/x.log")"
props=$(xprop -id "$window" WM_CLASS _NET_WM_ICON)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
grep -q "^WM_CLASS(STRING) = \"kestrune\", \"$wm_class\"\$" <<<"$props" ||
  fail "the window's class is not $wm_class: $(grep WM_CLASS <<<"$props")"
for size in 16 32 48; do
  grep -q "Icon ($size x $size)" <<<"$props" || fail "the window has no ${size}x${size} icon"
done
import -window "$window" build-package/installed-window.png
echo "check-package: window Kestrune$version shows with its icon (build-package/installed-window.png)"
echo "check-package: all good"
