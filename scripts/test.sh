#!/usr/bin/env bash
# Sets up (packages, fonts, debug build of everything) and runs every test suite, then the
# chain suite built by clang and the reliability runs (sanitizers, a bounded fuzz run).
# ORVANE_QUICK=1 skips those.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" debug
cd "$root"
ctest --test-dir build --output-on-failure -j 2 "$@"
if [ "${ORVANE_QUICK:-0}" != 1 ]; then
    # The chain suite and its golden digests built by clang, the compiler family of macOS and
    # clang-cl: the same bits as g++ gives. The whole project with clang is `scripts/setup.sh clang`.
    echo "== the chain suite built by clang"
    "$root/scripts/setup.sh" clang orvane_chain_tests
    build-clang/tests/orvane_chain_tests --gtest_brief=1
    "$root/scripts/hardening.sh"
fi
