# Cross-builds for 64-bit Windows with Debian's MinGW-w64. The Wine that runs
# the results is the emulator the win64 preset names (CMakePresets.json).
set(VARNHOLM_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
