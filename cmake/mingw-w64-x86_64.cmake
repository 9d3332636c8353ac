# Cross-builds for 64-bit Windows with Debian's MinGW-w64. The Wine that runs
# the results is the emulator the win64 preset names (CMakePresets.json).
set(VARNHOLM_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# The AVX2 copy spills 32-byte vectors to a stack that Windows aligns to 16
# bytes only, and GCC's aligned moves would fault there: the assembler
# (binutils 2.38 or newer) makes every one of them an unaligned move, which
# costs nothing where the address is aligned after all.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
