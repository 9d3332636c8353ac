# Packages made by cpack. For Windows: one zip per architecture, with both
# programs and the README at its top and the sample templates in examples/,
# so unpacking it into a folder of templates overwrites none of them.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/ProgA.eww ${PROJECT_SOURCE_DIR}/examples/ProgA.ewp
          DESTINATION examples)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
    set(VARNHOLM_PACKAGE_ARCH win64)
  else()
    set(VARNHOLM_PACKAGE_ARCH win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(VARNHOLM_PACKAGE_FILE_NAME "varnholm-${PROJECT_VERSION}-${VARNHOLM_PACKAGE_ARCH}")
  set(CPACK_PACKAGE_FILE_NAME ${VARNHOLM_PACKAGE_FILE_NAME})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # Debug information stays in the build; users get small programs.
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_PACKAGE_NAME varnholm)
set(CPACK_PACKAGE_VENDOR Varnholm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
