# The Debian package's programs are built as Debian builds its packages:
# with every hardening flag dpkg-buildflags gives (stack protector,
# fortified calls, read-only relocations bound at start, position-independent
# code), from the README's command and tools/test-package alike.
find_program(VARNHOLM_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VARNHOLM_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags not found (package dpkg-dev): the package's programs are not hardened")
  return()
endif()
foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${VARNHOLM_DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${debian_CXXFLAGS} ${debian_CPPFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
