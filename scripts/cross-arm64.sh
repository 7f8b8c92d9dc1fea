#!/usr/bin/env bash
# Cross-builds Orvane for 64-bit Arm Linux with Debian's cross compilers and runs the chain and
# processor suites under qemu-aarch64. On a fresh Debian 12 it first installs what it needs: the
# cross compiler, qemu-user, and the framework's dependencies as multiarch arm64 packages.
#   scripts/cross-arm64.sh [gcc|clang] [GoogleTest options, e.g. --gtest_filter=...]
#     gcc    aarch64-linux-gnu-g++ (the default), tree build-arm64/
#     clang  clang++-14 --target=aarch64-linux-gnu, tree build-arm64-clang/
# Touches no native build tree. A log of each suite's run is kept as <tree>/<suite>-tests.log.
# Builds take as many jobs as ninja would; CMAKE_BUILD_PARALLEL_LEVEL=2 keeps a shared machine usable.
# The golden tests compare against the digests x86-64 gives; ORVANE_PRINT_GOLDEN=1 prints them all.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
compiler=${1:-gcc}
shift || true
case "$compiler" in
    gcc)   build="$root/build-arm64";       toolchain="$root/cmake/toolchains/aarch64-linux-gnu.cmake" ;;
    clang) build="$root/build-arm64-clang"; toolchain="$root/cmake/toolchains/aarch64-linux-gnu-clang.cmake" ;;
    *) echo "cross-arm64: unknown compiler '$compiler' (gcc or clang)" >&2; exit 2 ;;
esac

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
apt_install() {
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
        --no-install-recommends "$@" >/dev/null
}

# Host side: compilers, the emulator, the framework (its modules are sources; its juceaide is a host
# tool) and GoogleTest's sources, built below with the cross compiler.
host_packages=(cmake ninja-build ccache pkg-config g++-aarch64-linux-gnu qemu-user
               juce-modules-source googletest)
[ "$compiler" = clang ] && host_packages+=(clang-14)
# Target side: what the framework's modules and the suites link, for arm64. The lilv and FLAC
# packages are only there because every suite is configured, though only two are built.
arm64_packages=(libfreetype-dev libasound2-dev libgl-dev libpng-dev libjpeg-dev libx11-dev
                libebur128-dev libflac-dev liblilv-dev)

missing=()
for p in "${host_packages[@]}"; do installed "$p" || missing+=("$p"); done
for p in "${arm64_packages[@]}"; do installed "$p:arm64" || missing+=("$p:arm64"); done
if [ ${#missing[@]} -gt 0 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "cross-arm64: adding the arm64 architecture to dpkg"
        "${sudo_cmd[@]}" dpkg --add-architecture arm64
    fi
    echo "cross-arm64: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    apt_install "${missing[@]}"
fi

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# GoogleTest for arm64, from Debian's sources, into the tree's own prefix.
gtest_prefix="$build/googletest-install"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "cross-arm64: building GoogleTest for arm64"
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$gtest_prefix" \
        -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
    nice -n 5 cmake --build "$build/googletest" --target install >/dev/null
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$gtest_prefix" \
        -DORVANE_TOOLS=OFF -DORVANE_BENCHMARKS=OFF >/dev/null
fi
# The plug-in binaries are not built: the framework's LV2 step runs the built plug-in, which only
# an Arm host can. The processor suite links the same shared code the plug-in does.
# The chain suite needs none of the framework, so it is built and run first. The suites run
# straight under the emulator rather than through ctest, whose limits are set for native runs: the
# processor suite takes 15 to 20 minutes emulated on two shared cores (half a minute natively),
# which is ctest's limit for it; the chain suite 4 to 5 minutes.
emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
status=0
for suite in chain processor; do
    nice -n 5 cmake --build "$build" --target "orvane_${suite}_tests"
    echo "== $suite suite under ${emulator[*]}"
    log="$build/$suite-tests.log"
    started=$SECONDS
    if (cd "$build/tests" && ORVANE_SOURCE_DIR="$root" ORVANE_BINARY_DIR="$build" \
            nice -n 5 "${emulator[@]}" "./orvane_${suite}_tests" "$@") 2>&1 | tee "$log"; then
        # The same failures ctest catches in the native trees.
        if grep -qE 'JUCE Assertion failure|Leaked objects detected' "$log"; then
            echo "cross-arm64: the $suite suite reported an assertion or a leak" >&2
            status=1
        fi
    else
        status=1
    fi
    echo "== $suite suite: $((SECONDS - started)) s under the emulator"
done
exit $status
