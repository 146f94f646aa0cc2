# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
# The results run under Wine, which CTest uses to run the test programs:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TILVEX_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model gives the C++ library std::thread and std::mutex,
# which GCC 12's win32 model lacks, so tests may use them; its winpthreads is
# linked in statically like the rest. (GoogleTest's build enables C as well.)
find_program(TILVEX_MINGW_CXX NAMES ${TILVEX_MINGW_PREFIX}-g++-posix ${TILVEX_MINGW_PREFIX}-g++ REQUIRED)
find_program(TILVEX_MINGW_CC NAMES ${TILVEX_MINGW_PREFIX}-gcc-posix ${TILVEX_MINGW_PREFIX}-gcc REQUIRED)
find_program(TILVEX_MINGW_WINDRES NAMES ${TILVEX_MINGW_PREFIX}-windres)
set(CMAKE_CXX_COMPILER ${TILVEX_MINGW_CXX})
set(CMAKE_C_COMPILER ${TILVEX_MINGW_CC})
if(TILVEX_MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${TILVEX_MINGW_WINDRES})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TILVEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets CTest (and gtest_discover_tests) run the .exe files on this machine.
find_program(TILVEX_WINE NAMES wine wine64)
if(TILVEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TILVEX_WINE})
endif()
