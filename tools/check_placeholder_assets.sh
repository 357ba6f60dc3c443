#!/bin/sh
# Proves that tools/make_placeholder_assets.py --force reproduces the committed assets/:
# runs it on a fresh clone of this repository's HEAD and fails when any file there changed
# or appeared.
set -eu
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
git clone -q "$repo" "$dir"
python3 "$dir/tools/make_placeholder_assets.py" --force
changes=$(git -C "$dir" status --porcelain --untracked-files=all)
if [ -n "$changes" ]; then
    echo "make_placeholder_assets.py --force does not reproduce assets/:" >&2
    echo "$changes" >&2
    git -C "$dir" diff --stat >&2
    exit 1
fi
echo "make_placeholder_assets.py --force reproduces the committed assets/"
