# Reads a Windows program, 64- or 32-bit, and fails on any aligned move of a
# 32-byte vector to or from memory: Windows aligns the stack to 16 bytes at
# most, and GCC spills the AVX2 copy's vectors there, so such a move could
# fault on a user's machine. The assembler turns them all into unaligned
# moves (cmake/mingw-w64.cmake); this sees that it did, and that the AVX2
# copy is in the program at all.
# Takes OBJDUMP and PROGRAM.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${PROGRAM} RESULT_VARIABLE failed OUTPUT_VARIABLE code
                ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} failed: ${errors}")
endif()
string(REGEX MATCHALL "vmov(dqa|aps|apd|ntdq|ntps|ntpd|ntdqa)[ \t]+[^\n]*ymm[^\n]*\\(|vmov(dqa|aps|apd|ntdq|ntps|ntpd|ntdqa)[ \t]+[^\n]*\\([^\n]*ymm"
       aligned "${code}")
list(LENGTH aligned count)
if(count GREATER 0)
  list(GET aligned 0 first)
  message(FATAL_ERROR "${PROGRAM}: ${count} aligned moves of 32-byte vectors to or from memory, such as: ${first}")
endif()
string(REGEX MATCHALL "ymm" ymm "${code}")
list(LENGTH ymm count)
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} holds no AVX2 code at all")
endif()
message(STATUS "${PROGRAM}: ${count} uses of 32-byte vectors, none an aligned move to or from memory")
