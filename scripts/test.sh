#!/usr/bin/env bash
# Sets up (packages, fonts, debug build of everything) and runs every test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" debug
cd "$root"
ctest --test-dir build --output-on-failure -j 2 "$@"
