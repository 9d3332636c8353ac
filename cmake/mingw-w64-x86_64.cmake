# Cross-builds for 64-bit Windows with Debian's MinGW-w64 and runs the
# results under Wine.
set(VARNHOLM_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Debian keeps the 64-bit loader off PATH. A Wine prefix of the build's own
# keeps the tests from touching the user's.
find_program(VARNHOLM_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VARNHOLM_WINE64 NAMES wine64 wine)
if(VARNHOLM_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${VARNHOLM_WINE64})
endif()
