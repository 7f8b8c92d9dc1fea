#!/bin/sh
# validate-turtle.sh BUNDLE: sord_validate over all of the bundle's Turtle (the framework's files and
# ours) together with every LV2 specification installed, as the LV2 project recommends; any error
# fails. Without the specifications every LV2 term reads as undefined, so they must be found.
bundle=$1
specs=""
for dir in ${LV2_SPEC_DIR:-} /usr/lib/x86_64-linux-gnu/lv2 /usr/lib/lv2; do
    [ -f "$dir/core.lv2/lv2core.ttl" ] || continue
    for manifest in "$dir"/*.lv2/manifest.ttl; do
        # Specifications only: installed plug-ins would bring their own findings.
        grep -q -E 'lv2:Specification|owl:Ontology' "$manifest" && specs="$specs $(ls "${manifest%/manifest.ttl}"/*.ttl)"
    done
    break
done
if [ -z "$specs" ]; then
    echo "validate-turtle: no LV2 specifications found (Debian package lv2-dev)" >&2
    exit 1
fi
# shellcheck disable=SC2086
report=$(sord_validate -l $specs "$bundle"/*.ttl 2>&1)
status=$?
echo "$report" | grep -v '^Found ' | grep -E 'error|warning' || true
echo "$report" | tail -n 1
if [ $status -ne 0 ] || ! echo "$report" | tail -n 1 | grep -q '^Found 0 errors'; then
    exit 1
fi
