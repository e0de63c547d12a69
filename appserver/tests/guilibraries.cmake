# Fails when the program given as PROGRAM loads a Qt library beyond Core, Network and Sql, directly or
# through another library: the application server needs no display, and a GUI library would load
# at every start of it (and a server without one installed would not start).
#     cmake -DPROGRAM=path/to/appserver -P guilibraries.cmake
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM} RESOLVED_DEPENDENCIES_VAR loaded
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
set(gui "")
foreach(library IN LISTS loaded unresolved)
  get_filename_component(name ${library} NAME)
  if(name MATCHES "^libQt6" AND NOT name MATCHES "^libQt6(Core|Network|Sql)\\.so")
    list(APPEND gui ${name})
  endif()
endforeach()
if(gui)
  message(FATAL_ERROR "${PROGRAM} loads ${gui}")
endif()
message(STATUS "${PROGRAM} loads no Qt library beyond Core, Network and Sql")
