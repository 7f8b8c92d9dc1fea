#!/usr/bin/env bash
# Masters a file in one command on a fresh machine: sets up, builds the release plug-in (VST3 and
# LV2, with the factory presets) and the render tool, installs them for this user and renders.
#   scripts/render.sh                   masters the built-in demo mix through the assistant (streaming) and
#                                       prints its explanation and the before/after table
#   scripts/render.sh IN OUT [options]  masters IN into OUT (scripts/render.sh --help lists the options)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Build output goes to standard error so that standard output carries only the summary (--json).
"$root/scripts/setup.sh" release Orvane_VST3 Orvane_LV2 Orvane_VST3_Presets orvane-render >&2

artefacts="$root/build-release/Orvane_artefacts/Release"

# Swaps an installed folder whole, so a host never loads half of an old copy and half of a new one.
install_folder() {
    local from=$1 to=$2
    mkdir -p "$(dirname "$to")"
    rm -rf "$to.new"
    cp -R "$from" "$to.new"
    rm -rf "$to"
    mv "$to.new" "$to"
    echo "render: installed $to" >&2
}
install_folder "$artefacts/VST3/Orvane.vst3" "$HOME/.vst3/Orvane.vst3"
install_folder "$artefacts/LV2/Orvane.lv2" "$HOME/.lv2/Orvane.lv2"
# VST3 hosts list the presets they find under presets/<vendor>/<plug-in>/. Hosts save the user's
# own presets there too: only the factory files are replaced.
presets="$HOME/.vst3/presets/ZAV Audio Engineering/Orvane"
mkdir -p "$presets"
for f in "$artefacts/VST3 Presets/ZAV Audio Engineering/Orvane"/*.vstpreset; do
    cp "$f" "$presets/.new.vstpreset"
    mv "$presets/.new.vstpreset" "$presets/$(basename "$f")"
done
echo "render: installed the factory presets in $presets" >&2

tool="$root/build-release/orvane-render"
if [ $# -eq 0 ]; then
    exec "$tool" --demo "$root/build-release/demo" --assist streaming
fi
exec "$tool" "$@"
