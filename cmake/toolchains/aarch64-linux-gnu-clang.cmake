# 64-bit Arm Linux with clang --target=aarch64-linux-gnu; everything else as the GNU toolchain file
# (clang takes its C++ library, start files and linker from the GNU cross toolchain).
set (CMAKE_C_COMPILER clang-14)
set (CMAKE_CXX_COMPILER clang++-14)
set (CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set (CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
include ("${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake")
