# Cross-builds for 32-bit Windows, the platform Varnholm was first made for,
# with Debian's MinGW-w64. The 32-bit Wine that runs the results (Debian's
# wine32, architecture i386) is the emulator the win32 preset names.
set(VARNHOLM_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
