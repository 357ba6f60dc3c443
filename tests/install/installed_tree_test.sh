#!/bin/sh
# The game as `cmake --install` lays it out, run from there with the source
# tree out of sight (an empty folder mounted over it, in a mount namespace of
# this test alone): the executables find their designer data in
# share/quorvane/assets beside bin/, `check-assets` passes, a short `sim` game
# ends, and `quorvane` without a display hands on to the window build, which
# plays its demo game headless; the desktop entry, the icons, the AppStream
# metainfo and the copyright are in place.
#
#   sh installed_tree_test.sh BUILD_DIR SOURCE_DIR       (exit 77: cannot hide the source tree here)
set -eu
build=$1
src=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installed tree: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr --component game >/dev/null
tree="$work/root/usr"
for f in bin/quorvane bin/quorvane-window share/quorvane/assets/GameSettings.json \
         share/applications/org.quorvane.Quorvane.desktop share/metainfo/org.quorvane.Quorvane.metainfo.xml \
         share/icons/hicolor/16x16/apps/quorvane.png share/icons/hicolor/256x256/apps/quorvane.png \
         share/icons/hicolor/512x512/apps/quorvane.png share/doc/quorvane/copyright share/doc/quorvane/changelog.gz; do
  [ -e "$tree/$f" ] || fail "cmake --install did not put $f in place"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$tree/share/applications/org.quorvane.Quorvane.desktop" || fail "the desktop entry is not valid"
fi

# Everything below runs with the source tree hidden.
mkdir "$work/empty"
cat > "$work/run.sh" <<'SCRIPT'
set -eu
mount --bind "$EMPTY" "$SOURCE"
[ -z "$(ls -A "$SOURCE")" ] || { echo "installed tree: the source tree is still in sight" >&2; exit 1; }
cd "$WORK"
"$BIN/quorvane" --version > version.txt
"$BIN/quorvane" check-assets > check.txt
printf '%s\n' '{"cmd":"autoplay","on":true,"maxStage":1}' '{"cmd":"step","seconds":45}' '{"cmd":"state"}' \
  '{"cmd":"quit"}' | "$BIN/quorvane" sim --seed 3 > sim.txt
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" \
  XDG_CONFIG_HOME="$WORK/home/config" XDG_STATE_HOME="$WORK/home/state" "$BIN/quorvane" > demo.txt
SCRIPT
export EMPTY="$work/empty" SOURCE="$src" WORK="$work" BIN="$tree/bin"
if unshare --mount true 2>/dev/null; then
  unshare --mount sh "$work/run.sh"
elif unshare --mount --map-root-user true 2>/dev/null; then
  unshare --mount --map-root-user sh "$work/run.sh"
else
  echo "installed tree: this machine gives no mount namespace (unshare), so the source tree cannot be hidden" >&2
  exit 77
fi

grep -q '^quorvane [0-9]' "$work/version.txt" || fail "--version said: $(cat "$work/version.txt")"
tail -1 "$work/check.txt" | grep -q '"errors":0' || fail "check-assets: $(tail -5 "$work/check.txt")"
sed -n 3p "$work/sim.txt" | grep -q '"finished":true' || fail "the sim game did not end: $(sed -n 3p "$work/sim.txt" | cut -c1-300)"
sed -n 4p "$work/sim.txt" | grep -q '"ok":true' || fail "the sim did not quit cleanly: $(sed -n 4p "$work/sim.txt")"
grep -q 'the game ended after' "$work/demo.txt" || fail "the demo game: $(cat "$work/demo.txt")"
echo "installed tree: check-assets, a sim game and the demo game run from $tree"
