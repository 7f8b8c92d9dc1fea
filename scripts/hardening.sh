#!/usr/bin/env bash
# The reliability runs: every suite under AddressSanitizer + UndefinedBehaviorSanitizer, the
# concurrency suite under ThreadSanitizer, and a bounded libFuzzer run on the state loader.
#   scripts/hardening.sh [asan] [tsan] [fuzz]     (all three by default)
#   FUZZ_SECONDS=600 scripts/hardening.sh fuzz   (a longer fuzz run)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(asan tsan fuzz)
supp="$root/scripts/sanitizers"

for run in "${runs[@]}"; do
    case "$run" in
    asan)
        echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every suite"
        scripts/setup.sh asan
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
        ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" \
            ctest --test-dir build-asan --output-on-failure -j 2 -E '^(soak|window)$'
        # The real-window suite runs in the ordinary build only: it waits on what the screen shows,
        # which a sanitized build with software OpenGL draws too slowly to judge fairly.
        ;;
    tsan)
        echo "== ThreadSanitizer: audio, automation, state and editor threads at once"
        scripts/setup.sh tsan orvane_concurrency_tests
        TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp" \
            build-tsan/tests/orvane_concurrency_tests
        ;;
    fuzz)
        # By default a fixed seed and a fixed number of runs, so the same tree always fuzzes the same
        # inputs; FUZZ_SECONDS asks for an open-ended run instead.
        seconds=${FUZZ_SECONDS:-600}
        fuzzRuns=${FUZZ_SECONDS:+-1}
        fuzzRuns=${fuzzRuns:-${FUZZ_RUNS:-2000}}
        seed=${FUZZ_SECONDS:+0}
        seed=${seed:-1}
        echo "== libFuzzer: state blobs (runs ${fuzzRuns}, seed ${seed}, at most ${seconds} s)"
        scripts/setup.sh fuzz orvane_state_fuzzer
        corpus="$root/build-fuzz/corpus"
        mkdir -p "$corpus" "$root/build-fuzz/crashes"
        cp -n fuzz/seeds/* "$corpus"/ 2>/dev/null || true
        ASAN_OPTIONS="detect_leaks=0:halt_on_error=1" UBSAN_OPTIONS="halt_on_error=1" \
            build-fuzz/fuzz/orvane_state_fuzzer "$corpus" fuzz/regressions \
                -max_total_time="$seconds" -runs="$fuzzRuns" -seed="$seed" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
                -artifact_prefix="$root/build-fuzz/crashes/" 2>&1 | tail -n 25
        ;;
    *) echo "hardening: unknown run '$run' (asan, tsan or fuzz)" >&2; exit 2 ;;
    esac
done
echo "reliability runs: ${#runs[@]} passed, 0 failed"
