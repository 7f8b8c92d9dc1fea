#!/usr/bin/env bash
# Masters a file in one command on a fresh machine: sets up, builds the release plug-in and the
# render tool, installs the plug-in for this user and renders through it.
#   scripts/render.sh                   renders the built-in demo mix and prints its summary
#   scripts/render.sh IN OUT [options]  masters IN into OUT (scripts/render.sh --help lists the options)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Build output goes to standard error so that standard output carries only the summary (--json).
"$root/scripts/setup.sh" release Orvane_VST3 orvane-render >&2

bundle="$root/build-release/Orvane_artefacts/Release/VST3/Orvane.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
# Swap the installed copy whole, so a host never loads half of an old bundle and half of a new one.
rm -rf "$dest/.Orvane.vst3.new"
cp -R "$bundle" "$dest/.Orvane.vst3.new"
rm -rf "$dest/Orvane.vst3"
mv "$dest/.Orvane.vst3.new" "$dest/Orvane.vst3"
echo "render: installed $dest/Orvane.vst3" >&2

tool="$root/build-release/orvane-render"
if [ $# -eq 0 ]; then
    exec "$tool" --demo "$root/build-release/demo"
fi
exec "$tool" "$@"
