# The Octave package build/rayfold-<version>.tar.gz (target
# rayfold_octave_package): DESCRIPTION, INDEX, COPYING, post_install.m, the
# companion .m files in inst/, and in src/ the module sources in their
# folders with a Makefile that builds each module from the very sources and
# version script its Octave target here is built from.

if(NOT RAYFOLD_HAVE_OCTAVE)
  message(STATUS "mkoctfile not found: the Octave package is not made")
  return()
endif()

set(RAYFOLD_PACKAGE_NAME rayfold-${PROJECT_VERSION})
set(RAYFOLD_OCTAVE_PACKAGE ${CMAKE_BINARY_DIR}/${RAYFOLD_PACKAGE_NAME}.tar.gz)
set(package_in ${CMAKE_CURRENT_LIST_DIR})
set(package_out ${CMAKE_BINARY_DIR}/octave-package)

set(RAYFOLD_PACKAGE_RULES "")
set(RAYFOLD_PACKAGE_MODULES "")
set(package_sources)
foreach(module ${RAYFOLD_MODULE_NAMES})
  get_target_property(sources ${module}_octave SOURCES)
  set(relative)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
    endif()
    list(APPEND relative ${source})
  endforeach()
  get_target_property(link_options ${module}_octave LINK_OPTIONS)
  if(NOT link_options MATCHES "host/(lower|upper)_entry\\.map")
    message(FATAL_ERROR "${module}_octave links with no entry version script")
  endif()
  list(JOIN relative " " joined)
  # Libraries beyond the host's, as the Octave target names them (-l flags).
  set(libraries "${RAYFOLD_PACKAGE_LIBRARIES_${module}}")
  string(APPEND RAYFOLD_PACKAGE_RULES
         "${module}.mex: ${joined} $(HEADERS)\n\t$(call build_module,${CMAKE_MATCH_1},${libraries})\n\n")
  string(APPEND RAYFOLD_PACKAGE_MODULES " ${module}.mex")
  list(APPEND package_sources ${relative})
endforeach()
string(STRIP "${RAYFOLD_PACKAGE_MODULES}" RAYFOLD_PACKAGE_MODULES)
list(JOIN RAYFOLD_MODULE_NAMES " " RAYFOLD_PACKAGE_FUNCTIONS)
list(JOIN RAYFOLD_HELPER_NAMES " " RAYFOLD_PACKAGE_HELPERS)

# Headers and version scripts; the embedded host is not part of the package.
file(GLOB package_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/host/*.h ${PROJECT_SOURCE_DIR}/host/*.map ${PROJECT_SOURCE_DIR}/host/*.def
     ${PROJECT_SOURCE_DIR}/lut/*.h
     ${PROJECT_SOURCE_DIR}/direct/*.h ${PROJECT_SOURCE_DIR}/common/*.h ${PROJECT_SOURCE_DIR}/filter/*.h
     ${PROJECT_SOURCE_DIR}/project/*.h ${PROJECT_SOURCE_DIR}/iterative/*.h)
list(APPEND package_sources ${package_headers})
list(REMOVE_DUPLICATES package_sources)

string(TIMESTAMP RAYFOLD_PACKAGE_DATE "%Y-%m-%d" UTC)
configure_file(${package_in}/Makefile.in ${package_out}/Makefile @ONLY)
configure_file(${package_in}/DESCRIPTION.in ${package_out}/DESCRIPTION @ONLY)
configure_file(${package_in}/INDEX.in ${package_out}/INDEX @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${package_out}/COPYING COPYONLY)  # the package's licence file
file(CONFIGURE OUTPUT ${package_out}/contents.cmake CONTENT
"set(SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
set(GENERATED_DIR [[${package_out}]])
set(PACKAGE_FILES [[${package_out}/COPYING]] [[${package_in}/post_install.m]])
set(PACKAGE_NAME ${RAYFOLD_PACKAGE_NAME})
set(TARBALL [[${RAYFOLD_OCTAVE_PACKAGE}]])
set(INST_FILES ${RAYFOLD_COMPANIONS})
set(SRC_FILES ${package_sources})
")

list(TRANSFORM package_sources PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE source_paths)
list(TRANSFORM RAYFOLD_COMPANIONS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE companion_paths)
add_custom_command(OUTPUT ${RAYFOLD_OCTAVE_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -DCONTENTS=${package_out}/contents.cmake -P ${package_in}/make_package.cmake
  DEPENDS ${package_in}/make_package.cmake ${package_out}/COPYING ${package_in}/post_install.m
          ${package_out}/contents.cmake
          ${package_out}/Makefile ${package_out}/DESCRIPTION ${package_out}/INDEX
          ${source_paths} ${companion_paths}
  COMMENT "Packing ${RAYFOLD_PACKAGE_NAME}.tar.gz for Octave's pkg install"
  VERBATIM)
add_custom_target(rayfold_octave_package ALL DEPENDS ${RAYFOLD_OCTAVE_PACKAGE})
