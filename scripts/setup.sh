#!/usr/bin/env bash
# One-stop set-up on Debian 12: installs what the build, the tests and the editor need (only what
# is missing), the interface fonts, then configures and builds.
#   scripts/setup.sh [debug|release] [cmake build targets...]
#   scripts/setup.sh extras PACKAGE...      optional extras some scripts install on demand (ardour)
# Safe to run again; a second run only rebuilds what changed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
config=${1:-debug}
shift || true

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# Not needed by the build or the default test run; scripts/ardour-check.sh and
# scripts/jalv-check.sh ask for them.
optional_extras=(ardour jalv jackd2 xdotool ffmpeg libqt5x11extras5)
if [ "$config" = extras ]; then
    for p in "$@"; do
        [[ " ${optional_extras[*]} " == *" $p "* ]] || { echo "setup: '$p' is not an optional extra" >&2; exit 2; }
    done
    echo "setup: installing $*"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
        --no-install-recommends "$@" >/dev/null
    exit
fi

packages=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev
    libebur128-dev libflac-dev libcli11-dev libx11-dev clang-14 libclang-rt-14-dev
    xvfb xauth x11-utils libgl1-mesa-dri
    liblilv-dev lilv-utils sordi lv2-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the fonts; some images ship it with their own Node.js build.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The console asks the platform for these two families by name; the plug-in carries no font data.
fontdir=/usr/local/share/fonts/truetype/orvane
if [ ! -f "$fontdir/IBMPlexMono-Bold.ttf" ] || [ ! -f "$fontdir/Archivo-Bold.ttf" ]; then
    echo "setup: installing the IBM Plex Mono and Archivo fonts"
    tmp=$(mktemp -d)
    (cd "$tmp" && npm pack --silent @expo-google-fonts/ibm-plex-mono @expo-google-fonts/archivo >/dev/null)
    for t in "$tmp"/*.tgz; do tar -xzf "$t" -C "$tmp"; mv "$tmp/package" "$tmp/$(basename "$t" .tgz)"; done
    "${sudo_cmd[@]}" mkdir -p "$fontdir"
    # Static faces only: the regular, medium, semi-bold and bold cuts the console uses.
    for f in $(find "$tmp" -name 'IBMPlexMono_*.ttf' -o -name 'Archivo_*.ttf' | grep -v -i italic); do
        base=$(basename "$f" .ttf)           # e.g. IBMPlexMono_700Bold
        family=${base%%_*}
        style=${base#*_}; style=${style#[0-9][0-9][0-9]}
        "${sudo_cmd[@]}" cp "$f" "$fontdir/$family-$style.ttf"
    done
    rm -rf "$tmp"
    command -v fc-cache >/dev/null && "${sudo_cmd[@]}" fc-cache -f "$fontdir" >/dev/null || true
fi

extra=()
case "$config" in
    debug)   build="$root/build";          type=Debug ;;
    release) build="$root/build-release";  type=Release ;;
    asan)    build="$root/build-asan";     type=Debug; extra=(-DORVANE_SANITIZE="address;undefined" -DORVANE_BENCHMARKS=OFF) ;;
    # Every target, benchmarks included, built by clang 14: the compiler macOS and clang-cl share.
    clang)   build="$root/build-clang";    type=Debug
             extra=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14) ;;
    tsan)    build="$root/build-tsan";     type=Debug; extra=(-DORVANE_SANITIZE=thread -DORVANE_BENCHMARKS=OFF) ;;
    fuzz)    build="$root/build-fuzz";     type=Debug
             extra=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORVANE_FUZZ=ON
                    -DORVANE_SANITIZE="address;undefined" -DCMAKE_CXX_FLAGS=-DJUCE_CHECK_MEMORY_LEAKS=0 -DORVANE_TESTS=OFF -DORVANE_BENCHMARKS=OFF -DORVANE_TOOLS=OFF) ;;
    *) echo "setup: unknown configuration '$config' (debug, release, clang, asan, tsan or fuzz)" >&2; exit 2 ;;
esac

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# A tree configured with another compiler (the sanitizer tree was briefly clang's) starts afresh.
for arg in "${extra[@]}"; do
    case "$arg" in
    -DCMAKE_CXX_COMPILER=*)
        if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*${arg#*=}\$" "$build/CMakeCache.txt"; then
            echo "setup: $build was configured with another compiler; configuring it afresh"
            rm -rf "$build"
        fi ;;
    esac
done
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$type "${extra[@]}" >/dev/null
fi
# Builds from several shells share the tree; take turns. The sanitizer and fuzz trees build on
# their own, at low priority.
lock="$root/build.lock"
nice=()
case "$config" in asan|tsan|fuzz) lock="$build.lock"; nice=(nice -n 15) ;; esac
exec 9>"$lock"
flock 9
if [ $# -gt 0 ]; then
    "${nice[@]}" cmake --build "$build" --target "$@"
else
    "${nice[@]}" cmake --build "$build"
fi
