#!/usr/bin/env bash
# Sets up (packages, fonts, debug build of everything) and runs every test suite, then the
# reliability runs (sanitizers, a bounded fuzz run). ORVANE_QUICK=1 skips the reliability runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" debug
cd "$root"
ctest --test-dir build --output-on-failure -j 2 "$@"
if [ "${ORVANE_QUICK:-0}" != 1 ]; then
    "$root/scripts/hardening.sh"
fi
