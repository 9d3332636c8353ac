# Makes the Windows zip with cpack, unpacks it as a user would, and runs the
# unpacked varnholm-cli.exe on the sample templates it carries.
# Takes BUILD_DIR, CPACK, PACKAGE (the zip's name without .zip), WORK (a
# scratch folder) and EMULATOR (the command that runs a Windows program,
# words separated by "|").
string(REPLACE "|" ";" emulator "${EMULATOR}")

execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake
                WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(ARCHIVE_EXTRACT INPUT ${BUILD_DIR}/packages/${PACKAGE}.zip DESTINATION ${WORK})
file(GLOB_RECURSE unpacked LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
list(SORT unpacked)
# Everything in one folder named after the zip.
set(expected LICENSE.txt README.txt Varnholm.exe examples/ProgA.ewp examples/ProgA.eww varnholm-cli.exe)
list(TRANSFORM expected PREPEND ${PACKAGE}/)
if(NOT unpacked STREQUAL expected)
  message(FATAL_ERROR "the zip holds [${unpacked}], not [${expected}]")
endif()
set(WORK ${WORK}/${PACKAGE})

# Every text ends its lines in CR LF, for every Notepad.
foreach(text LICENSE.txt README.txt)
  file(READ ${WORK}/${text} bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(REPLACE "0d 0a " "" unbroken "${bytes}")
  if(NOT bytes MATCHES "0d 0a $" OR unbroken MATCHES "(^| )(0d|0a) ")
    message(FATAL_ERROR "${text} in the zip has lines that do not end in CR LF")
  endif()
endforeach()

execute_process(COMMAND ${emulator} ${WORK}/varnholm-cli.exe Motor
                WORKING_DIRECTORY ${WORK}/examples RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE complaint)
if(NOT status EQUAL 0 OR NOT said STREQUAL "Motor.eww and .ewp files generated\n")
  message(FATAL_ERROR "the unpacked varnholm-cli.exe exited ${status}, said [${said}] [${complaint}]")
endif()
# CMake's text functions drop CR bytes, so the lines are looked for
# without their breaks and the breaks in hexadecimal.
file(READ ${WORK}/examples/Motor.eww workspace)
file(READ ${WORK}/examples/Motor.ewp project)
foreach(check "workspace|project = Motor.ewp" "project|program = out/Motor.d79"
              "project|both images = out/.bin and out/Motor.sim")
  string(REPLACE "|" ";" check "${check}")
  list(GET check 0 file)
  list(GET check 1 line)
  string(FIND "${${file}}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the generated ${file} file lacks the line [${line}]:\n${${file}}")
  endif()
endforeach()
file(READ ${WORK}/examples/Motor.ewp bytes HEX)
string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
string(REPLACE "0d 0a " "" unbroken "${bytes}")
if(NOT bytes MATCHES "0d 0a $" OR unbroken MATCHES "(^| )(0d|0a) ")
  message(FATAL_ERROR "the generated project file's lines do not all end in CR LF: ${bytes}")
endif()
message(STATUS "${PACKAGE}.zip unpacks and its varnholm-cli.exe works")
