# Cross-builds for 32-bit Windows, the platform Varnholm was first made for,
# with Debian's MinGW-w64. The 32-bit Wine that runs the results (Debian's
# wine32, architecture i386) is the emulator the win32 preset names.
set(VARNHOLM_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Every processor that a supported 32-bit Windows runs on has SSE2, so the
# copy scans blocks of bytes there as on 64-bit, with the same code.
set(CMAKE_C_FLAGS_INIT "-msse2")
string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2")
