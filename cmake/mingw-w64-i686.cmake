# Cross-builds for 32-bit Windows, the platform Varnholm was first made for,
# with Debian's MinGW-w64. Running the results needs a 32-bit Wine.
set(VARNHOLM_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
