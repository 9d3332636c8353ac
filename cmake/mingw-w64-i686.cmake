# Cross-builds for 32-bit Windows, the platform Varnholm was first made for,
# with Debian's MinGW-w64, and runs the results under 32-bit Wine.
set(VARNHOLM_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# A 32-bit prefix of the build's own; Debian's 32-bit loader comes with
# wine32 (architecture i386).
# Some kernels run no 32-bit programs at all: only a loader that starts is used.
find_program(VARNHOLM_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(VARNHOLM_WINE32)
  execute_process(COMMAND ${VARNHOLM_WINE32} --version RESULT_VARIABLE VARNHOLM_WINE32_FAILS
                  OUTPUT_QUIET ERROR_QUIET)
endif()
if(VARNHOLM_WINE32 AND NOT VARNHOLM_WINE32_FAILS)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEARCH=win32 WINEDEBUG=-all ${VARNHOLM_WINE32})
endif()
