# The hosts a module can be built for, and rayfold_add_module(), which builds
# one module's gateway for each host found:
#   embedded  build/embedded/<name>.so  (always; tests and the command-line program)
#   Octave    build/mex/<name>.mex      (when mkoctfile is found)
#   MATLAB    matlab_add_mex            (when FindMatlab finds MATLAB; untested)

if(NOT CMAKE_CROSSCOMPILING)
  find_program(RAYFOLD_MKOCTFILE mkoctfile)
endif()
if(RAYFOLD_MKOCTFILE)
  foreach(var OCTINCLUDEDIR OCTLIBDIR)
    execute_process(COMMAND ${RAYFOLD_MKOCTFILE} -p ${var} OUTPUT_VARIABLE RAYFOLD_${var}
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  set(RAYFOLD_HAVE_OCTAVE ON)
  message(STATUS "Octave modules: build/mex (headers in ${RAYFOLD_OCTINCLUDEDIR})")
else()
  set(RAYFOLD_HAVE_OCTAVE OFF)
  message(STATUS "mkoctfile not found: the Octave modules and their tests are skipped")
endif()

if(NOT CMAKE_CROSSCOMPILING)
  find_package(Matlab QUIET COMPONENTS MX_LIBRARY)
endif()

set(RAYFOLD_MODULE_DIR ${CMAKE_BINARY_DIR}/mex)
set(RAYFOLD_EMBEDDED_DIR ${CMAKE_BINARY_DIR}/embedded)

# Export nothing but the entry: on ELF the version script makes every other
# symbol local; a Windows DLL exports what is marked for export (the
# by-reference entry) or listed in its .def file (the lower-case entry).
function(rayfold_module_properties target binding)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(WIN32)
    if(binding STREQUAL "lower")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/host/lower_entry.def)
    endif()
    if(RAYFOLD_STATIC_RUNTIME)
      target_link_options(${target} PRIVATE -static)
    endif()
  else()
    # A module is never unmapped once loaded: the thread pool of its parallel
    # passes outlives any one call, and unloading its code under idle workers
    # would bring the host down.
    target_link_options(${target} PRIVATE
                        -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/${binding}_entry.map -Wl,-z,nodelete)
  endif()
  target_link_libraries(${target} PRIVATE OpenMP::OpenMP_CXX)
endfunction()

# rayfold_add_module(<name> <lower|upper> EMBEDDED_CORE <lib> SOURCES <gateway and core sources>
#                    GATEWAY <gateway sources> [LIBRARIES <libraries the host builds link>])
function(rayfold_add_module name binding)
  cmake_parse_arguments(M "" "EMBEDDED_CORE" "GATEWAY;SOURCES;LIBRARIES" ${ARGN})
  set(host_sources host/stay_loaded.cpp)
  if(binding STREQUAL "upper")
    list(APPEND host_sources host/upper_entry.cpp)
  endif()

  add_library(${name}_embedded MODULE ${M_GATEWAY} ${host_sources})
  rayfold_module_properties(${name}_embedded ${binding})
  target_link_libraries(${name}_embedded PRIVATE ${M_EMBEDDED_CORE})
  set_target_properties(${name}_embedded PROPERTIES OUTPUT_NAME ${name} SUFFIX ${CMAKE_SHARED_MODULE_SUFFIX}
                        LIBRARY_OUTPUT_DIRECTORY ${RAYFOLD_EMBEDDED_DIR})

  if(RAYFOLD_HAVE_OCTAVE)
    add_library(${name}_octave MODULE ${M_GATEWAY} ${host_sources} ${M_SOURCES} host/interrupt_octave.cpp
                host/call_display_octave.cpp)
    rayfold_module_properties(${name}_octave ${binding})
    target_include_directories(${name}_octave PRIVATE ${RAYFOLD_OCTINCLUDEDIR} ${RAYFOLD_OCTINCLUDEDIR}/..)
    target_link_directories(${name}_octave PRIVATE ${RAYFOLD_OCTLIBDIR})
    target_link_libraries(${name}_octave PRIVATE octinterp octave ${M_LIBRARIES})
    set_target_properties(${name}_octave PROPERTIES OUTPUT_NAME ${name} SUFFIX ".mex"
                          LIBRARY_OUTPUT_DIRECTORY ${RAYFOLD_MODULE_DIR})
  endif()

  if(Matlab_FOUND)
    matlab_add_mex(NAME ${name}_matlab MODULE SRC ${M_GATEWAY} ${host_sources} ${M_SOURCES}
                   host/interrupt_none.cpp host/call_display_matlab.cpp OUTPUT_NAME ${name})
    target_include_directories(${name}_matlab PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_matlab OpenMP::OpenMP_CXX ${M_LIBRARIES})
  endif()
endfunction()
