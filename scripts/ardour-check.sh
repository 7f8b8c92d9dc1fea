#!/usr/bin/env bash
# Plays the built plug-in in a real DAW, headless: Debian's Ardour 7 (ardour7-lua) creates a 48 kHz
# session, puts a 10 s stereo piece of music-like material on a track, inserts the plug-in, saves
# and closes; ardour7-export reopens the session, exports it to a 32-bit float WAV file and exits.
# Each run is classified as
#   good     a non-silent export and a clean exit,
#   silent   the export holds only zeros,
#   partial  the export has a stretch of digital silence (at its start or within) the material
#            has not,
#   crash    the host died (signal, glibc heap-check message, sanitizer report); Ardour 7.3's
#            export aborts like this with no plug-in at all now and then (see --no-plugin),
#   hung     the host did not finish in time (Ardour's headless export can deadlock on its own),
#   unlike   the export differs from the reference: orvane-render's output of the same file
#            (or the material itself), aligned by the reported latency,
# and each distinct export (by its samples) is compared with the reference once.
#
#   scripts/ardour-check.sh [options]
#     --runs N           repeat the export N times in fresh copies of the session (default 1)
#     --format vst3|lv2  which build to insert (default vst3); lv2 goes through the host's own
#                        LV2 support, by the URI in the bundle's manifest, with LV2_PATH at the
#                        bundle's folder
#     --plugin BUNDLE    the bundle (default: the debug build's Orvane.vst3 or Orvane.lv2)
#     --render-plugin B  the VST3 bundle orvane-render loads for the reference (default: --plugin
#                        for vst3, the debug build's Orvane.vst3 for lv2)
#     --name NAME        the plug-in's name or id as the host lists it (default "Orvane", or the
#                        LV2 bundle's URI)
#     --lv2 URI          another LV2 plug-in, by URI; --lv2-path DIR says where it lies
#     --no-plugin        the session alone: the host's own baseline
#     --lua-export       insert, export and close in one ardour7-lua process (the host's Lua
#                        export object; Ardour 7.3 corrupts its own heap at close now and then)
#     --reference KIND   what a good export must equal: render (orvane-render's output, default),
#                        input (the material itself: a plug-in that passes audio unchanged) or none
#     --work DIR         keep the sessions, logs and exports in DIR (default: a temporary folder)
#
# A run that takes longer than ORVANE_ARDOUR_TIMEOUT seconds (default 300) counts as hung.
# Environment for hunting faults: MALLOC_CHECK_, MALLOC_PERTURB_, LD_PRELOAD (e.g. the ASan
# runtime for an instrumented bundle) and ORVANE_ARDOUR_WRAPPER (a command put in front of the
# host, e.g. "valgrind --error-exitcode=99") reach the host unchanged.
# Nothing of the user's Ardour set-up is read or written: the host gets scratch XDG folders.
# Exit status: 0 when every run was good (and matched the reference), 1 otherwise, 2 on usage.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
here="$root/scripts/ardour"
runs=1 plugin="" render_plugin="" name="" kind=VST3 lv2_path="" reference=render work="" none=0 lua_export=0

usage() { sed -n '2,/^set -uo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift ;;
        --plugin) plugin=$2; shift ;;
        --format) case "$2" in vst3) kind=VST3 ;; lv2) kind=LV2 ;; *) usage ;; esac; shift ;;
        --render-plugin) render_plugin=$2; shift ;;
        --name) name=$2; shift ;;
        --lv2) kind=LV2; name=$2; shift ;;
        --lv2-path) lv2_path=$2; shift ;;
        --no-plugin) none=1 ;;
        --lua-export) lua_export=1 ;;
        --reference) reference=$2; shift ;;
        --work) work=$2; shift ;;
        -h|--help) usage ;;
        *) echo "ardour-check: unknown option '$1'" >&2; usage ;;
    esac
    shift
done
case "$reference" in render|input|none) ;; *) usage ;; esac
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage

command -v ardour7-lua >/dev/null || "$root/scripts/setup.sh" extras ardour || exit 1
scanner=/usr/lib/ardour7/ardour-vst3-scanner

if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-ardour.XXXXXX")
else
    mkdir -p "$work"
fi
work=$(cd "$work" && pwd)
export XDG_CONFIG_HOME="$work/xdg/config" XDG_CACHE_HOME="$work/xdg/cache" XDG_DATA_HOME="$work/xdg/data"
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
cp "$here/float-wav.preset" "$XDG_CONFIG_HOME/ardour7/export/"

if [ "$none" = 1 ]; then
    name="" reference=input
elif [ "$kind" = VST3 ]; then
    name=${name:-Orvane}
    plugin=${plugin:-$root/build/Orvane_artefacts/Debug/VST3/Orvane.vst3}
    [ -d "$plugin" ] || { echo "ardour-check: no VST3 bundle at $plugin (build Orvane_VST3 first)" >&2; exit 1; }
    plugin=$(cd "$plugin" && pwd)
    export VST3_PATH; VST3_PATH=$(dirname "$plugin")
    # The host loads VST3 plug-ins only from its scan cache.
    env -u LD_PRELOAD LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} "$scanner" -f "$plugin" >"$work/scan.log" 2>&1 || { echo "ardour-check: the host's scanner rejected $plugin (see $work/scan.log)" >&2; exit 1; }
elif [ -z "$lv2_path" ]; then
    plugin=${plugin:-$root/build/Orvane_artefacts/Debug/LV2/Orvane.lv2}
    [ -f "$plugin/manifest.ttl" ] || { echo "ardour-check: no LV2 bundle at $plugin (build Orvane_LV2 first)" >&2; exit 1; }
    plugin=$(cd "$plugin" && pwd)
    name=${name:-$(awk '{ sub(/\r$/, "") } /^<[^>]*>$/ { s = $0 } /^[ \t]*a lv2:Plugin/ { gsub(/[<>]/, "", s); print s; exit }' "$plugin/manifest.ttl")}
    [ -n "$name" ] || { echo "ardour-check: no plug-in URI in $plugin/manifest.ttl" >&2; exit 1; }
    export LV2_PATH; LV2_PATH=$(dirname "$plugin")
    # orvane-render hosts the VST3 build of the same shared code.
    render_plugin=${render_plugin:-$root/build/Orvane_artefacts/Debug/VST3/Orvane.vst3}
else
    export LV2_PATH="$lv2_path"
    [ "$reference" = render ] && [ -z "$render_plugin" ] && reference=none # orvane-render hosts VST3 only
fi
render_plugin=${render_plugin:-$plugin}

# The material and an empty session with the material on its track, made once.
material="$work/music.wav"
[ -f "$material" ] || python3 "$here/wavtool.py" material "$material" 10 || exit 1
template="$work/template"
if [ ! -f "$template/check.ardour" ]; then
    rm -rf "$template"
    ORVANE_ARDOUR_SESSION_DIR="$template" ORVANE_ARDOUR_SESSION_NAME=check \
        ardour7-lua "$here/make-session.lua" >"$work/make-session.log" 2>&1 \
        || { echo "ardour-check: could not create the session (see $work/make-session.log)" >&2; exit 1; }
    audiofiles=$(echo "$template"/interchange/*/audiofiles)
    cp "$material" "$audiofiles/music.wav"
    python3 "$here/wavtool.py" inject "$template/check.ardour" "$audiofiles/music.wav" || exit 1
fi

heap_messages='corrupted size vs\. prev_size|munmap_chunk\(\)|free\(\): |malloc\(\): |double free|malloc_consolidate|realloc\(\): |malloc assertion|AddressSanitizer|Invalid (read|write) of size'

# Runs one host process; sets status, exit_text, hung and crashed from its exit and its log.
host() {
    local log=$1; shift
    # shellcheck disable=SC2086
    local started=$SECONDS
    timeout -k 10 "${ORVANE_ARDOUR_TIMEOUT:-300}" ${ORVANE_ARDOUR_WRAPPER:-} "$@" >"$log" 2>&1
    status=$?
    echo "ardour-check: $1 ended with status $status after $((SECONDS - started)) s" >>"$log"
    heap=$(grep -E -o -m1 "$heap_messages" "$log" || true)
    exit_text="exit $status"
    [ "$status" -gt 128 ] && exit_text="signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null))"
    hung=0 crashed=0
    case "$status" in 124|137|143) hung=1 exit_text="hung, killed" ;; esac
    if [ "$hung" = 0 ] && { [ "$status" -gt 128 ] || [ -n "$heap" ]; }; then crashed=1; fi
}

declare -A matches; sums=() comparisons=() good=0 silent=0 partial=0 crashes=0 hangs=0 mismatched=0 failures=0 latency=""
for i in $(seq 1 "$runs"); do
    run="$work/run-$i"
    rm -rf "$run"; mkdir -p "$run/export"
    cp -r "$template" "$run/session"
    export ORVANE_ARDOUR_SCRIPTS="$here" ORVANE_ARDOUR_SESSION_DIR="$run/session" ORVANE_ARDOUR_SESSION_NAME=check \
           ORVANE_ARDOUR_PLUGIN="$name" ORVANE_ARDOUR_PLUGIN_TYPE="$kind" \
           ORVANE_ARDOUR_EXPORT_DIR="$run/export" ORVANE_ARDOUR_EXPORT_NAME=export

    if [ "$lua_export" = 1 ]; then
        host "$run/host.log" ardour7-lua "$here/export-with-plugin.lua"
        stage="while loading"
        grep -q '^orvane-ardour: plugin=' "$run/host.log" && stage="before the export"
        grep -q '^orvane-ardour: exported' "$run/host.log" && stage="at close"
    else
        # The way a user works: insert, save and close; reopen, export and close.
        host "$run/insert.log" ardour7-lua "$here/insert-plugin.lua"
        stage="while inserting"
        grep -q '^orvane-ardour: saved' "$run/insert.log" && stage="at close after inserting"
        if [ "$status" = 0 ] && [ "$hung" = 0 ] && [ "$crashed" = 0 ]; then
            host "$run/host.log" ardour7-export -b float -o "$run/export/export.wav" "$run/session" check
            stage="while exporting"
            grep -q '^\* Done' "$run/host.log" && stage="at close after exporting"
        else
            mv "$run/insert.log" "$run/host.log"
        fi
        cat "$run/insert.log" >>"$run/host.log" 2>/dev/null
    fi
    run_latency=$(sed -n 's/^orvane-ardour: plugin=.* latency=\([0-9]*\).*/\1/p' "$run"/*.log | head -1)
    [ -n "$run_latency" ] && latency=$run_latency

    export_file=$(ls "$run"/export/*.wav 2>/dev/null | head -1)
    audio="no export" analysis=""
    if [ -n "$export_file" ]; then
        analysis=$(python3 "$here/wavtool.py" analyse "$export_file")
        case "$analysis" in frames=0\ *) ;; *silent=yes*) audio="silent" ;; frames=*) audio="audio" ;; *) audio="unreadable" ;; esac
        gap=$(sed -n 's/.* longest_zero_run=\([0-9]*\).*/\1/p' <<<"$analysis")
        lead=$(sed -n 's/.* leading_zeros=\([0-9]*\).*/\1/p' <<<"$analysis")
        # The material is never silent for more than a few samples.
        [ "$audio" = audio ] && [ "${gap:-0}" -gt 32 ] && audio="partial"
    fi

    verdict=good
    if [ "$hung" = 1 ]; then
        verdict="hung $stage"
        hangs=$((hangs + 1))
    elif [ "$crashed" = 1 ]; then
        verdict="crash $stage: $exit_text${heap:+, \"$heap\"}"
        crashes=$((crashes + 1))
    elif [ "$status" != 0 ]; then
        verdict="failed $stage: $exit_text: $(grep -m1 -E '^Error|assert' "$run/host.log")"
        failures=$((failures + 1))
    fi
    if [ "$audio" = silent ] && [ "$hung" = 0 ]; then
        silent=$((silent + 1))
        [ "$verdict" = good ] && verdict="silent export" || verdict="silent export; $verdict"
    elif [ "$audio" = partial ] && [ "$hung" = 0 ]; then
        partial=$((partial + 1))
        what="partly silent export ($gap zero frames, $lead at the start)"
        [ "$verdict" = good ] && verdict=$what || verdict="$what; $verdict"
    elif [ "$audio" != audio ] && [ "$verdict" = good ]; then
        verdict=$audio
        failures=$((failures + 1))
    fi
    # Every distinct export is compared with the reference, aligned by the reported latency.
    audio_hash=$(sed -n 's/.* audio_md5=\([0-9a-f]*\).*/\1/p' <<<"${analysis:-}")
    if [ "$audio" = audio ] && [ "$reference" != none ] && [ -z "${matches[$audio_hash]:-}" ]; then
        ref="$material"
        if [ "$reference" = render ]; then
            ref="$work/render.wav"
            if [ ! -f "$ref" ]; then
                renderer=${ORVANE_RENDER:-$root/build/orvane-render}
                # The host plays the plug-in silence before the export starts, and the adaptive
                # stages settle on it; the reference hears 10 s of silence first as well. The
                # host's dummy engine runs 1024-sample blocks; so does the reference.
                python3 "$here/wavtool.py" pad "$material" "$work/render-in.wav" 10 \
                && "$renderer" "$work/render-in.wav" "$work/render-out.wav" --plugin "$render_plugin" --block 1024 \
                    --bits 32f --quiet >"$work/render.log" 2>&1 \
                && python3 "$here/wavtool.py" trim "$work/render-out.wav" "$ref" 10 \
                || { echo "ardour-check: orvane-render failed (see $work/render.log)" >&2; ref=""; }
            fi
        fi
        matches[$audio_hash]=no
        if [ -n "$ref" ] && [ -f "$ref" ]; then
            result=$(python3 "$here/wavtool.py" analyse "$export_file" "$ref" "${latency:-0}")
            comparisons+=("run $i, compared with $(basename "$ref") (latency ${latency:-0}): ${result#* audio_md5=* }")
            diff=$(sed -n 's/.* max_diff=\([^ ]*\).*/\1/p' <<<"$result")
            settled=$(sed -n 's/.*max_diff_after_2s=\([^ ]*\).*/\1/p' <<<"$result")
            lag=$(sed -n 's/.* lag=\([-0-9]*\).*/\1/p' <<<"$result")
            matches[$audio_hash]="differs from $(basename "$ref") (max $diff, after 2 s $settled, lag ${lag:-?})"
            # Equal within float rounding; a plug-in with memory (Orvane's adaptive stages) starts
            # the export from whatever the host played it before, so after 2 s it must be within
            # -80 dBFS, and within -40 dBFS before. The host's pre-roll is not known here: its
            # length sets the adaptive stages' start, and its length modulo 8 samples places the
            # detector's lookahead reads (every 32 oversampled pairs from the prepare) against the
            # music, which leaves differences of 1e-5 for good. Fed the pre-roll the host played
            # (an instrumented build's record of its input), the reference equals the export to
            # the last bit.
            python3 -c "import sys; sys.exit(0 if float('${diff:-inf}') <= 1e-6 or (float('${diff:-inf}') <= 1e-2 and float('${settled:-inf}') <= 1e-4) else 1)" \
                && matches[$audio_hash]=yes
        fi
    fi
    if [ "$audio" = audio ] && [ "$reference" != none ] && [ "${matches[$audio_hash]}" != yes ]; then
        mismatched=$((mismatched + 1))
        [ "$verdict" = good ] && verdict="export ${matches[$audio_hash]}" || verdict="$verdict; export ${matches[$audio_hash]}"
    fi
    if [ "$verdict" = good ]; then
        good=$((good + 1))
        sums+=("$audio_hash")
    fi
    echo "run $i: $verdict"
done

echo "ardour-check: $runs run(s): good $good, silent exports $silent, partly silent $partial, crashes $crashes, hangs $hangs, exports unlike the reference $mismatched, other failures $failures"
[ "$good" -gt 1 ] && echo "ardour-check: $(printf '%s\n' "${sums[@]}" | sort -u | wc -l) distinct export(s) among the $good good runs"
[ ${#comparisons[@]} -gt 0 ] && printf 'ardour-check: %s\n' "${comparisons[@]}"
echo "ardour-check: logs and exports in $work"
[ "$good" = "$runs" ]
