# Packages made by cpack: for Windows one zip per architecture, for Debian
# and Ubuntu a .deb. Both carry a README, the licence and the sample
# templates: the zip at its top and in examples/ (so unpacking it into a
# folder of templates overwrites none of them), the .deb in its
# documentation folder.
if(WIN32)
  set(VARNHOLM_DOCDIR .)
else()
  set(VARNHOLM_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/varnholm)
endif()
if(WIN32)
  # Windows users get a text of their own, first thing in the folder, and
  # the licence under a name Windows opens with a double-click; both with
  # CR LF, which every Notepad shows as line breaks.
  foreach(text cmake/windows/README.txt LICENSE)
    get_filename_component(name ${text} NAME_WE)
    configure_file(${PROJECT_SOURCE_DIR}/${text} ${CMAKE_BINARY_DIR}/windows/${name}.txt COPYONLY)
    file(READ ${CMAKE_BINARY_DIR}/windows/${name}.txt content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${CMAKE_BINARY_DIR}/windows/${name}.txt "${content}")
    install(FILES ${CMAKE_BINARY_DIR}/windows/${name}.txt DESTINATION ${VARNHOLM_DOCDIR})
  endforeach()
else()
  # With the pages the README links to, where its links lead.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md DESTINATION ${VARNHOLM_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/windows.md
                ${PROJECT_SOURCE_DIR}/docs/window.png DESTINATION ${VARNHOLM_DOCDIR}/docs)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/ProgA.eww ${PROJECT_SOURCE_DIR}/examples/ProgA.ewp
        DESTINATION ${VARNHOLM_DOCDIR}/examples)
# Debug information stays in the build; users get small programs.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
    set(VARNHOLM_PACKAGE_ARCH win64)
  else()
    set(VARNHOLM_PACKAGE_ARCH win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(VARNHOLM_PACKAGE_FILE_NAME "varnholm-${PROJECT_VERSION}-${VARNHOLM_PACKAGE_ARCH}")
  set(CPACK_PACKAGE_FILE_NAME ${VARNHOLM_PACKAGE_FILE_NAME})
  # One folder, named after the zip, as Windows users expect to unpack.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
if(UNIX AND NOT APPLE)
  # For Debian and Ubuntu: varnholm_VERSION_ARCH.deb, its dependencies taken
  # from the programs themselves by dpkg-shlibdeps.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${VARNHOLM_DOCDIR})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                     COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog
                     DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${VARNHOLM_DOCDIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnholm developers <varnholm@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The window on Wayland itself (QT_QPA_PLATFORM=wayland) needs Qt's plugin for it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
  set(CPACK_PACKAGE_DESCRIPTION "Varnholm derives a workspace file and a project file from the templates
ProgA.eww and ProgA.ewp in its working folder, inserting a project name in
front of the marker extensions of every line and copying all else byte for
byte. It comes as a window, Varnholm, and as a command line tool,
varnholm-cli.")
endif()

set(CPACK_PACKAGE_NAME varnholm)
set(CPACK_PACKAGE_VENDOR Varnholm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows/installer.cmake)
endif()
