# The resources every Windows program of the project carries: Varnholm's
# icon, a manifest of its own, and version information (product, version,
# description, copyright), from one template. Sets OUT to the .rc made.
set(VARNHOLM_ICON ${PROJECT_SOURCE_DIR}/shell/icons/varnholm.ico)
function(varnholm_windows_resources name description manifest out)
  set(resource_name ${name})
  set(resource_description ${description})
  set(resource_manifest ${manifest})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${rc} @ONLY)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${VARNHOLM_ICON} ${manifest})
  set(${out} ${rc} PARENT_SCOPE)
endfunction()
