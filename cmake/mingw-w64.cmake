# What the MinGW-w64 toolchain files share; each sets VARNHOLM_MINGW_ARCH
# (x86_64 or i686) and includes this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VARNHOLM_MINGW_ARCH})
set(CMAKE_C_COMPILER ${VARNHOLM_MINGW_ARCH}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNHOLM_MINGW_ARCH}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${VARNHOLM_MINGW_ARCH}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VARNHOLM_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static runtime: the programs then need no MinGW DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The AVX2 copy spills 32-byte vectors to the stack, which Windows aligns to
# 16 bytes at most, and GCC for 64-bit Windows does not realign it, so its
# aligned moves would fault there: the assembler (binutils 2.38 or newer)
# makes every one of them an unaligned move, which costs nothing where the
# address is aligned after all. GCC realigns the 32-bit stack, but the same
# flag keeps that build safe whatever it does.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
