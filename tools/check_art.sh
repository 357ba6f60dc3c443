#!/bin/sh
# Proves that tools/make_art.py, tools/make_content.py, tools/make_ad_art.py (and tools/make_icons.py,
# for packaging/icons) reproduce the committed
# pictures and designed data: runs both into an empty folder and compares every file
# they write with assets/, and fails on a committed file in their folders that they no
# longer write (a picture or record left behind).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
py=python3
# The Debian python3 holds python3-cairo; a python3 earlier on PATH may not.
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import cairo' 2>/dev/null; then py=/usr/bin/python3; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$py" "$repo/tools/make_art.py" --assets "$out" >/dev/null
"$py" "$repo/tools/make_content.py" --assets "$out" >/dev/null
"$py" "$repo/tools/make_ad_art.py" --assets "$out" >/dev/null
"$py" "$repo/tools/make_icons.py" --out "$out/icons" >/dev/null
status=0
# The application icons are packaging, not designer data: compared with packaging/icons.
for f in $(cd "$out/icons" && find . -type f | sort); do
    cmp -s "$out/icons/$f" "$repo/packaging/icons/$f" || { echo "packaging/icons/${f#./} differs from what tools/make_icons.py writes" >&2; status=1; }
done
rm -rf "$out/icons"
for f in $(cd "$out" && find . -type f | sort); do
    if ! cmp -s "$out/$f" "$repo/assets/$f"; then
        echo "assets/${f#./} differs from what the generators write" >&2
        status=1
    fi
done
# Folders the generators own whole: nothing else may lie there.
for dir in Sprites Ads Templates/Bosses Templates/Monsters Templates/Units Templates/Projectiles BossData Challenges; do
    for f in $(cd "$repo/assets" && find "$dir" -type f | sort); do
        [ -e "$out/$f" ] || { echo "assets/$f is not written by the generators (stale?)" >&2; status=1; }
    done
done
[ $status -eq 0 ] && echo "make_art.py, make_content.py and make_ad_art.py reproduce assets/"
exit $status
