# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which the
# C++ library's threads and clocks need), every executable linked statically so that it runs
# without the compiler's DLLs, under wine as on Windows:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRAX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRAX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRAX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRAX_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TRAX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and other programs the build runs go through wine. Where it is not installed yet when
# the build is configured, its name is kept, to be found when the tests run: a build that ran
# the .exe files as host programs would fail every test for no fault of theirs.
find_program(TRAX_WINE NAMES wine wine64)
if(TRAX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRAX_WINE})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
