# Cross build for 32-bit Windows with the MinGW-w64 i686 toolchain of Debian
# (g++-mingw-w64-i686); test programs run under Wine.
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: GoogleTest needs std::mutex, which GCC 12 offers on MinGW only with
# it. The library starts no threads; its winpthread code is linked in statically with the rest.
set(tqedf_mingw i686-w64-mingw32)
set(CMAKE_C_COMPILER ${tqedf_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tqedf_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tqedf_mingw}-windres)
set(CMAKE_OBJDUMP ${tqedf_mingw}-objdump)

# The MinGW sysroot, and each prefix on CMAKE_PREFIX_PATH (an unpacked zip of the DLL, say):
# packages are searched only under these roots (MODE_PACKAGE ONLY), so that without the second
# a host project would not find tqedf's CMake package through CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH /usr/${tqedf_mingw} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC, C++ and thread runtimes go into every binary, so the DLL and the test programs
# import nothing beyond the DLLs that Windows itself ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# ctest and gtest_discover_tests start the test programs through Wine, in a prefix of the
# build tree's own (see wine-run.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
