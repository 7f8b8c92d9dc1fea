#!/bin/sh
# validate-turtle.sh BUNDLE: sord_validate over the bundle's Turtle with the LV2 specifications.
# The framework's dsp.ttl and ui.ttl draw validator errors of their own (port properties on patch
# parameters, the maintainer on the plug-in, the UI's features); this fails on any error about
# what this project adds: the factory presets and the state properties they use.
bundle=$1
specs=""
for spec in atom buf-size core data-access event instance-access options parameters patch port-groups \
            port-props presets resize-port state time ui units urid midi schemas; do
    specs="$specs $(ls /usr/lib/lv2/$spec.lv2/*.ttl)"
done
# shellcheck disable=SC2086
report=$(sord_validate -l $specs "$bundle"/*.ttl 2>&1)
echo "$report" | tail -n 1
if echo "$report" | grep -E 'StateString|:Program|:factory-|ext/presets#'; then
    exit 1
fi
