# 64-bit Arm Linux, cross-built on Debian with the GNU cross compiler (g++-aarch64-linux-gnu) against
# multiarch arm64 libraries (dpkg --add-architecture arm64; libfoo-dev:arm64). scripts/cross-arm64.sh
# installs all of it. Programs run under qemu-user, so ctest works as on a native tree, though its
# native time limits are tight for the processor suite emulated; the script runs the suites directly.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)
# Debian's multiarch layout: libraries in /usr/lib/aarch64-linux-gnu, headers shared in /usr/include.
set (CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if (NOT CMAKE_C_COMPILER)
    set (CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
endif()
if (NOT CMAKE_CXX_COMPILER)
    set (CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()

# Without a sysroot, CMake's searches would otherwise also consider the host's libraries; the
# multiarch directory above comes first, and pkg-config sees only arm64 .pc files.
set (ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The framework is a host package: its CMake files, module sources and the prebuilt juceaide (a
# build-time tool, so it must run on the host) live under the host's multiarch directory.
if (NOT JUCE_DIR)
    file (GLOB orvane_host_juce_dirs "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-7*")
    if (orvane_host_juce_dirs)
        list (GET orvane_host_juce_dirs 0 orvane_host_juce_dir)
        set (JUCE_DIR "${orvane_host_juce_dir}" CACHE PATH "The host's JUCE CMake package")
    endif()
endif()

# ctest and try_run run the arm64 programs through the user-mode emulator; the loader and C
# runtime come from the cross toolchain's directory.
set (CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
