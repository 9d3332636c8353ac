# The Windows installer of this build (cmake/windows/installer.nsi), made by
# NSIS's makensis where it is installed: packages/varnholm-VERSION-ARCH-setup.exe,
# with the programs stripped as in the zip. For its test, the same programs
# in an installer that says it is an older version.
find_program(VARNHOLM_MAKENSIS makensis)
if(VARNHOLM_MAKENSIS AND VARNHOLM_BUILD_GUI)
  set(script ${PROJECT_SOURCE_DIR}/cmake/windows/installer.nsi)
  set(stage ${CMAKE_BINARY_DIR}/installer)
  set(programs Varnholm varnholm-cli varnholm-start)
  set(staged)
  foreach(program ${programs})
    add_custom_command(OUTPUT ${stage}/${program}.exe
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
                       COMMAND ${CMAKE_STRIP} -o ${stage}/${program}.exe $<TARGET_FILE:${program}>
                       DEPENDS ${program} VERBATIM)
    list(APPEND staged ${stage}/${program}.exe)
  endforeach()
  function(varnholm_installer output version)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${VARNHOLM_MAKENSIS} -V2 -NOCD -DVERSION=${version} -DARCH=${VARNHOLM_PACKAGE_ARCH}
              -DOUTFILE=${output} -DGUI=${stage}/Varnholm.exe -DCLI=${stage}/varnholm-cli.exe
              -DSTARTER=${stage}/varnholm-start.exe -DREADME=${CMAKE_BINARY_DIR}/windows/README.txt
              -DLICENSE=${CMAKE_BINARY_DIR}/windows/LICENSE.txt -DICON=${PROJECT_SOURCE_DIR}/shell/icons/varnholm.ico
              -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples ${script}
      DEPENDS ${script} ${staged} ${CMAKE_BINARY_DIR}/windows/README.txt
      COMMENT "Making the installer ${output}"
      VERBATIM)
  endfunction()
  set(VARNHOLM_INSTALLER ${CMAKE_BINARY_DIR}/packages/${VARNHOLM_PACKAGE_FILE_NAME}-setup.exe)
  varnholm_installer(${VARNHOLM_INSTALLER} ${PROJECT_VERSION})
  add_custom_target(installer ALL DEPENDS ${VARNHOLM_INSTALLER})
  if(VARNHOLM_BUILD_TESTS)
    set(VARNHOLM_OLDER_INSTALLER ${CMAKE_BINARY_DIR}/installer/varnholm-0.9.0-setup.exe)
    varnholm_installer(${VARNHOLM_OLDER_INSTALLER} 0.9.0)
    add_custom_target(older_installer ALL DEPENDS ${VARNHOLM_OLDER_INSTALLER})
  endif()
endif()
