# Windows x64 with Debian's MinGW-w64 cross compilers (posix threads: std::thread and friends).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake -DORVANE_WINDOWS_DEPS=<prefix> ...
# scripts/windows.sh passes both, with the prefix it builds libpng and libjpeg into.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR AMD64)

set (orvane_mingw x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${orvane_mingw}-gcc-posix)
set (CMAKE_CXX_COMPILER ${orvane_mingw}-g++-posix)
set (CMAKE_RC_COMPILER ${orvane_mingw}-windres)

set (ORVANE_WINDOWS_DEPS "" CACHE PATH "Prefix holding the MinGW builds of libpng and libjpeg")
set (CMAKE_FIND_ROOT_PATH /usr/${orvane_mingw} ${ORVANE_WINDOWS_DEPS})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The framework's CMake package is the host's (its modules are sources, its juceaide a host tool);
# everything else comes from the target's prefixes.
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests run through Wine.
find_program (ORVANE_WINE wine)
if (ORVANE_WINE)
    set (CMAKE_CROSSCOMPILING_EMULATOR "${ORVANE_WINE}")
endif()

# Link the C++ runtime, libgcc and winpthread into every binary: a plug-in or tool then needs only
# the DLLs every Windows ships.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
