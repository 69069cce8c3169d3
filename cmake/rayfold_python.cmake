# The Python package rayfold in build/python/rayfold: the extension _rayfold
# (the Python host with the gateways and cores of rayfold_lut32,
# rayfold_direct64, rayfold_direct32, rayfold_filter, rayfold_project and
# rayfold_iterate built into it) beside the package's
# Python files. Built when a python3 with NumPy and pybind11 is found.

# Not under the sanitizers (an interpreter that does not start with their
# runtime cannot load the extension) and not for another platform.
if(RAYFOLD_SANITIZE OR CMAKE_CROSSCOMPILING)
  set(RAYFOLD_HAVE_PYTHON OFF)
  return()
endif()

function(rayfold_python_usable result candidate)
  execute_process(COMMAND ${candidate} -c "import numpy, pybind11" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT Python3_EXECUTABLE)
  find_program(RAYFOLD_PYTHON3 NAMES python3 VALIDATOR rayfold_python_usable)
  if(RAYFOLD_PYTHON3)
    set(Python3_EXECUTABLE ${RAYFOLD_PYTHON3})
  endif()
endif()
set(RAYFOLD_HAVE_PYTHON OFF)
if(Python3_EXECUTABLE)
  find_package(Python3 COMPONENTS Interpreter Development.Module)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pybind11; print(pybind11.get_cmake_dir())"
                  OUTPUT_VARIABLE RAYFOLD_PYBIND11_DIR OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  find_package(pybind11 CONFIG HINTS ${RAYFOLD_PYBIND11_DIR})
  if(Python3_FOUND AND pybind11_FOUND)
    set(RAYFOLD_HAVE_PYTHON ON)
  endif()
endif()
if(NOT RAYFOLD_HAVE_PYTHON)
  message(STATUS "No python3 with NumPy, pybind11 and its headers: the Python package and its tests are skipped")
  return()
endif()
message(STATUS "Python package: build/python/rayfold (${Python3_EXECUTABLE})")

set(RAYFOLD_PYTHON_DIR ${CMAKE_BINARY_DIR}/python)
set(RAYFOLD_PYTHON_INCLUDES ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/host/embedded/include)

# Each module names its entry alike; in one extension each entry gets the
# module's own name instead, given at compile time.
set(entries "lut/lut_gateway.cpp|mexFunction=rayfold_lut32_entry"
            "filter/filter_gateway.cpp|mexFunction=rayfold_filter_entry"
            "project/project_gateway.cpp|mexFunction=rayfold_project_entry"
            "iterative/iterate_gateway.cpp|mexFunction=rayfold_iterate_entry"
            "direct/rayfold_direct64.cpp|MEXFUNCTION=rayfold_direct64_entry"
            "direct/rayfold_direct32.cpp|MEXFUNCTION=rayfold_direct32_entry")
set(gateway_objects)
foreach(entry ${entries})
  string(REPLACE "|" ";" parts ${entry})
  list(GET parts 0 source)
  list(GET parts 1 rename)
  get_filename_component(module ${source} NAME_WE)
  add_library(rayfold_python_${module} OBJECT ${source})
  target_include_directories(rayfold_python_${module} PRIVATE ${RAYFOLD_PYTHON_INCLUDES})
  target_compile_definitions(rayfold_python_${module} PRIVATE ${rename})
  target_link_libraries(rayfold_python_${module} PRIVATE OpenMP::OpenMP_CXX PkgConfig::FFTW)
  list(APPEND gateway_objects $<TARGET_OBJECTS:rayfold_python_${module}>)
endforeach()

# NO_EXTRAS: no link-time optimisation, which could re-fuse what the exact
# arithmetic keeps apart.
pybind11_add_module(rayfold_python MODULE NO_EXTRAS
  host/python/python_binding.cpp host/python/call_worker.cpp host/python/python_host.cpp host/python/python_modules.cpp
  host/interrupt_embedded.cpp host/call_display_embedded.cpp host/embedded/platform.cpp ${RAYFOLD_ITERATE_MODULE_SOURCES}
  ${RAYFOLD_FILTER_SOURCES} ${gateway_objects})
target_include_directories(rayfold_python PRIVATE ${RAYFOLD_PYTHON_INCLUDES})
target_compile_definitions(rayfold_python PRIVATE RAYFOLD_VERSION="${PROJECT_VERSION}")
# Only the module's init function is exported: the host's own functions
# bind inside the extension, whatever else the interpreter has loaded.
target_link_options(rayfold_python PRIVATE
                    -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/python/python_entry.map -Wl,-z,nodelete)
target_link_libraries(rayfold_python PRIVATE OpenMP::OpenMP_CXX PkgConfig::FFTW ${CMAKE_DL_LIBS})
set_target_properties(rayfold_python PROPERTIES OUTPUT_NAME _rayfold CXX_VISIBILITY_PRESET hidden
                      LIBRARY_OUTPUT_DIRECTORY ${RAYFOLD_PYTHON_DIR}/rayfold)

add_custom_command(OUTPUT ${RAYFOLD_PYTHON_DIR}/rayfold/__init__.py
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/python/rayfold/__init__.py
          ${RAYFOLD_PYTHON_DIR}/rayfold/__init__.py
  DEPENDS ${PROJECT_SOURCE_DIR}/python/rayfold/__init__.py VERBATIM)
add_custom_target(rayfold_python_files ALL DEPENDS ${RAYFOLD_PYTHON_DIR}/rayfold/__init__.py)
add_dependencies(rayfold_python rayfold_python_files)
