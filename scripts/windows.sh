#!/usr/bin/env bash
# Orvane for Windows x64, cross-built on Debian 12 with MinGW-w64 and tested under Wine.
#   scripts/windows.sh [build]   install the toolchain and Wine, build the MinGW dependencies, then
#                                Orvane.vst3, its factory presets and orvane-render.exe
#   scripts/windows.sh deps      only the toolchain, Wine and the MinGW dependencies
#   scripts/windows.sh test      the above, then the Wine checks (the chain, processor and windows
#                                suites, bit-identity with Linux, state both ways, parameter count
#                                and latency, the editor)
# Output: build-windows/Orvane_artefacts/Release/{VST3/Orvane.vst3, VST3 Presets/...} and
# build-windows/orvane-render.exe. Dependencies are built once, from Debian's source packages, into
# build-windows/deps (never a downloaded binary); delete that folder to rebuild them.
# ORVANE_HOST_PRESETS=/path/to/orvane-presets skips building the native preset writer.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-build}
case "$mode" in deps|build|test) ;; *) echo "windows: unknown mode '$mode' (deps, build or test)" >&2; exit 2 ;; esac

build="$root/build-windows"
deps="$build/deps"
triple=x86_64-w64-mingw32
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
# Ninja's default (cores + 2) would crowd a small shared machine.
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
log() { echo "windows: $*"; }

# --- Debian packages -----------------------------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev dpkg-dev xvfb xauth x11-utils
          cmake ninja-build ccache pkg-config googletest zip)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# apt-get source needs source lines; add Debian's own if none are configured.
srclist=/etc/apt/sources.list.d/orvane-deb-src.sources
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    log "adding Debian's deb-src lines ($srclist)"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    "${sudo_cmd[@]}" tee "$srclist" >/dev/null <<EOF
# Source packages for the MinGW-w64 builds of Orvane's dependencies (scripts/windows.sh)
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
    log "installing ${missing[*]:-(source lists only)}"
    "${sudo_cmd[@]}" apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
            --no-install-recommends "${missing[@]}" >/dev/null
    fi
fi

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# --- MinGW dependencies from Debian's source packages ---------------------------------------------
# One static library each, so nothing but system DLLs ships beside the plug-in.
mkdir -p "$deps/src"
fetch_source() { # PACKAGE -> prints the unpacked tree
    local pkg=$1 dir
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "${2:-$pkg}-[0-9]*" | head -1)
    if [ -z "$dir" ]; then
        (cd "$deps/src" && apt-get source --download-only -qq "$pkg" >&2 2>/dev/null) || true
        local dsc
        dsc=$(ls "$deps/src/${pkg}"_*.dsc 2>/dev/null | head -1)
        [ -n "$dsc" ] || { echo "windows: no source package for $pkg" >&2; exit 1; }
        if ! (cd "$deps/src" && dpkg-source -x "$dsc" >/dev/null 2>&1); then
            # A mirror may lack the Debian part of a package that carries no source patches;
            # the upstream tarball apt fetched (and checked against the .dsc) is the source.
            local orig
            orig=$(ls "$deps/src/${pkg}"_*.orig.tar.* | head -1)
            log "unpacking $(basename "$orig") without its Debian part" >&2
            tar -xf "$orig" -C "$deps/src"
        fi
        dir=$(find "$deps/src" -maxdepth 1 -type d -name "${2:-$pkg}-[0-9]*" | head -1)
    fi
    echo "$dir"
}
cross_cmake() { # NAME SOURCE-DIR [cmake options...]
    local name=$1 src=$2; shift 2
    local b="$deps/build/$name"
    cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DORVANE_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
    nice -n 5 cmake --build "$b" >/dev/null
    cmake --install "$b" >/dev/null
}
build_dep() { # NAME: builds once; a stamp marks it done
    local name=$1 stamp="$deps/.$1.done"
    [ -f "$stamp" ] && return
    log "building $name for Windows"
    local src
    case "$name" in
        libpng)
            src=$(fetch_source libpng1.6)
            cross_cmake libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
                -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include ;;
        libjpeg)
            src=$(fetch_source libjpeg-turbo)
            # C++ code (the framework's JPEG loader) includes jpeglib.h inside a namespace after
            # windows.h: it needs libjpeg's "boolean" declared there as well.
            if ! grep -q orvane "$src/win/jconfig.h.in"; then
                patch -d "$src" -p1 -s < "$root/cmake/windows/libjpeg-boolean.patch"
            fi
            cross_cmake libjpeg "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
                -DWITH_SIMD=OFF -DCMAKE_INSTALL_LIBDIR="$deps/lib"
            # The framework's loader asks for libjpeg's internal declarations (JPEG_INTERNALS).
            cp "$src/jpegint.h" "$deps/include/" ;;
        flac)
            src=$(fetch_source flac)
            cross_cmake flac "$src" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
                -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF \
                -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF -DCMAKE_INSTALL_LIBDIR=lib
            # A static libFLAC's users must not expect DLL imports.
            sed -i 's|^Cflags: -I${includedir}$|Cflags: -I${includedir} -DFLAC__NO_DLL|' "$deps/lib/pkgconfig/flac.pc" ;;
        libebur128)
            src=$(fetch_source libebur128)
            cross_cmake libebur128 "$src" -DENABLE_INTERNAL_QUEUE_H=ON -DCMAKE_INSTALL_LIBDIR=lib ;;
        cli11)
            # Header-only: installed into the prefix so the cross build never adds the host's
            # /usr/include to a Windows compile.
            src=$(fetch_source cli11)
            cross_cmake cli11 "$src" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF \
                -DCLI11_BUILD_DOCS=OFF -DCLI11_INSTALL=ON ;;
        googletest)
            cross_cmake googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF ;;
    esac
    touch "$stamp"
}
for d in libpng libjpeg flac libebur128 cli11 googletest; do build_dep "$d"; done
[ "$mode" = deps ] && exit 0

# --- The host's preset writer ---------------------------------------------------------------------
# The build writes the factory presets with orvane-presets; a cross build runs the native one.
host_presets=${ORVANE_HOST_PRESETS:-}
if [ -z "$host_presets" ]; then
    log "building the native orvane-presets (scripts/setup.sh debug)"
    nice -n 5 "$root/scripts/setup.sh" debug orvane-presets >/dev/null
    host_presets="$root/build/orvane-presets"
fi

# --- Orvane for Windows ---------------------------------------------------------------------------
export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig:/usr/$triple/lib/pkgconfig"
export PKG_CONFIG_SYSROOT_DIR=/
# Configured once; again when a dependency was added to the prefix after the tree was made.
if [ ! -f "$build/build.ninja" ] || ! grep -q "^CLI11_DIR:PATH=$deps/" "$build/CMakeCache.txt"; then
    # The framework's package is the host's; a Windows target does not look in multiarch folders.
    juce_dir=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig.cmake$' | head -1)")
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DORVANE_WINDOWS_DEPS="$deps" -DORVANE_HOST_PRESETS="$host_presets" -DJUCE_DIR="$juce_dir" \
        -DORVANE_BENCHMARKS=OFF -DGTest_DIR="$deps/lib/cmake/GTest" -DCLI11_DIR="$deps/share/cmake/CLI11" >/dev/null
fi
targets=(Orvane_VST3 Orvane_VST3_Presets)
[ "$mode" = test ] && targets+=(orvane_chain_tests orvane_processor_tests orvane_windows_tests)
log "building ${targets[*]}"
nice -n 5 cmake --build "$build" --target "${targets[@]}"
vst3="$build/Orvane_artefacts/Release/VST3/Orvane.vst3"
# The framework's Windows VST3 host opens the module file inside the bundle, not the bundle folder.
vst3_module="$vst3/Contents/x86_64-win/Orvane.vst3"
log "built $vst3 ($(du -b "$vst3/Contents/x86_64-win/Orvane.vst3" | cut -f1) bytes)"
log "it imports: $(x86_64-w64-mingw32-objdump -p "$vst3/Contents/x86_64-win/Orvane.vst3" | sed -n 's/.*DLL Name: //p' | tr '\n' ' ')"
# The render tool needs the tools' portable terminal, signal and file helpers.
if nice -n 5 cmake --build "$build" --target orvane-render >"$build/orvane-render-build.log" 2>&1; then
    log "built $build/orvane-render.exe ($(du -b "$build/orvane-render.exe" | cut -f1) bytes)"
else
    log "orvane-render.exe does not build for Windows yet (see $build/orvane-render-build.log)"
    render_missing=1
fi
if [ "$mode" = build ]; then exit 0; fi

# --- Tests under Wine -----------------------------------------------------------------------------
# The Linux build to compare with: build/ (built here), or another tree holding Orvane_VST3 and
# orvane-render: ORVANE_LINUX_BUILD=build-release (or an absolute path).
linux_build=${ORVANE_LINUX_BUILD:-build}
[[ "$linux_build" = /* ]] || linux_build="$root/$linux_build"
if [ -z "${ORVANE_LINUX_BUILD:-}" ]; then
    log "building the Linux reference (scripts/setup.sh debug)"
    nice -n 5 "$root/scripts/setup.sh" debug Orvane_VST3 orvane-render >/dev/null
fi

# A throw-away prefix: nothing of the user's Wine set-up is read or changed.
WINEPREFIX=$(mktemp -d /tmp/orvane-wine.XXXXXX)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work="$WINEPREFIX/work"
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
trap cleanup EXIT
log "creating the Wine prefix $WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
# The console asks for its two families by name; a Windows user installs them (see the README).
fontdir=/usr/local/share/fonts/truetype/orvane
[ -f "$fontdir/Archivo-Bold.ttf" ] || { log "no fonts in $fontdir: run scripts/setup.sh first"; exit 1; }
cp "$fontdir"/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
mkdir -p "$work"

failures=0
check() { # DESCRIPTION RESULT(0 = pass)
    if [ "$2" -eq 0 ]; then log "PASS $1"; else log "FAIL $1"; failures=$((failures + 1)); fi
}
win() { winepath -w "$1" 2>/dev/null; }
tool_win() { wine "$build/orvane-render.exe" "$@"; }
tool_linux() { "$linux_build/orvane-render" "$@"; }
# Largest sample difference of two WAV files (integer or float), as a number.
wav_diff() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
def samples(path):
    data = open(path, "rb").read()
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", chunk[:16])
            if fmt[0] == 0xFFFE:  # extensible: the sub-format GUID starts with the real tag
                fmt = (struct.unpack("<H", chunk[24:26])[0],) + fmt[1:]
        if cid == b"data": body = chunk
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 3:
        return list(struct.unpack("<%df" % (len(body) // 4), body))
    width = bits // 8
    scale = float(1 << (bits - 1))
    return [int.from_bytes(body[i:i + width], "little", signed=True) / scale for i in range(0, len(body), width)]
a, b = samples(sys.argv[1]), samples(sys.argv[2])
if len(a) != len(b):
    print("length %d != %d" % (len(a), len(b))); sys.exit(1)
print("%.3g" % max((abs(x - y) for x, y in zip(a, b)), default=0.0))
PY
}

# The Linux side: the demo mix, a state and the Linux tool's render of it from that state.
ref="$work/linux-render"
mkdir -p "$ref"
tool_linux --demo "$work" --quiet >/dev/null
cp "$work/orvane-demo-input.wav" "$ref/input.wav"
tool_linux "$ref/input.wav" "$work/scratch.wav" --preset "Vintage Tube Colour" --set zav-lim-input-db=6 \
    --quiet --save-state "$ref/linux.vstpreset" >/dev/null
tool_linux "$ref/input.wav" "$ref/linux.wav" --state "$ref/linux.vstpreset" --bits 32f --quiet >/dev/null

# 1. The suites: chain and processor (golden digests included, allocation counts on the audio
#    path) and windows (the Windows VST3 hosted: its parameters and latency, the Linux render's bits
#    from the Linux state, the editor in a window on Xvfb).
shot="$root/docs/screenshots/orvane-windows-wine.png"
log "running the chain, processor and windows suites under Wine"
set +e
ORVANE_SCREENSHOT="$shot" ORVANE_LINUX_RENDER="$ref" \
    ctest --test-dir "$build" -R '^(chain|processor|windows)$' --output-on-failure >"$work/ctest.log" 2>&1
suites=$?
set -e
# Test counts and the render comparison, from GoogleTest's own output.
grep -E '^[0-9]+/[0-9]+ Testing: |\[  PASSED  \] [0-9]+ test|\[  FAILED  \] [0-9]+ test|render against Linux' \
    "$build/Testing/Temporary/LastTest.log" | sed 's/^/    /' || true
check "chain, processor and windows suites under Wine" $suites
[ $suites -eq 0 ] || tail -60 "$work/ctest.log"

# 2. The state the Windows build saved, rendered by the Linux build: the same bits again.
if [ -f "$ref/windows.vstpreset" ]; then
    tool_linux "$ref/input.wav" "$work/linux-from-windows-state.wav" --state "$ref/windows.vstpreset" --bits 32f --quiet >/dev/null
    d=$(wav_diff "$ref/linux.wav" "$work/linux-from-windows-state.wav")
    log "Windows state rendered on Linux: max difference $d"
    check "state saved on Windows renders on Linux the same" "$([ "$d" = 0 ] && echo 0 || echo 1)"
else
    check "state saved on Windows (none was written)" 1
fi

# 3. The render tool itself under Wine: the same file, settings and state through each build.
if [ -z "${render_missing:-}" ]; then
    settings=(--preset "Vintage Tube Colour" --set zav-lim-input-db=6 --bits 32f --block 480)
    tool_linux "$ref/input.wav" "$work/linux.wav" "${settings[@]}" --quiet >/dev/null
    tool_win "$(win "$ref/input.wav")" "$(win "$work/windows.wav")" "${settings[@]}" --quiet --json \
        --plugin "$(win "$vst3_module")" --save-state "$(win "$work/windows.vstpreset")" >"$work/windows.json"
    d=$(wav_diff "$work/linux.wav" "$work/windows.wav")
    log "orvane-render, Linux against Windows: max difference $d"
    check "orvane-render.exe renders bit-identically to Linux" "$([ "$d" = 0 ] && echo 0 || echo 1)"

    # The bundle folder, as on Linux; the render above names the module inside it.
    params_win=$(tool_win --list-params --plugin "$(win "$vst3")" | grep -c '^ *zav-' || true)
    latency=$(sed -n 's/.*"latencySamples": *\([0-9]*\).*/\1/p' "$work/windows.json")
    log "orvane-render.exe: $params_win parameters, latency $latency samples at 48 kHz"
    check "83 parameters and 4190 samples through orvane-render.exe" "$([ "$params_win" = 83 ] && [ "$latency" = 4190 ] && echo 0 || echo 1)"

    tool_win "$(win "$ref/input.wav")" "$(win "$work/windows-from-linux-state.wav")" --state "$(win "$ref/linux.vstpreset")" \
        --bits 32f --quiet --plugin "$(win "$vst3")" >/dev/null
    d=$(wav_diff "$ref/linux.wav" "$work/windows-from-linux-state.wav")
    log "Linux state rendered by orvane-render.exe: max difference $d"
    check "orvane-render.exe renders the Linux state the same" "$([ "$d" = 0 ] && echo 0 || echo 1)"
else
    check "orvane-render.exe (not built)" 1
fi

[ -f "$shot" ] && log "editor screenshot: $shot"
if [ $failures -gt 0 ]; then log "$failures check(s) failed"; exit 1; fi
log "all Wine checks passed"
