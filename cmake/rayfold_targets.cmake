# The modules and what they are built from: the four backprojectors and
# the reconstruction filter.

set(RAYFOLD_SHARED_SOURCES
  common/available_memory.cpp common/memory_needs.cpp host/input_values.cpp host/input_checks.cpp lut/scan_preset.cpp)
set(RAYFOLD_LUT_SOURCES lut/lut_setup.cpp lut/ray_bin_table.cpp lut/backproject_three_pass.cpp lut/lut_checks.cpp)

# The embedded host, and the cores built against it (tests link these directly).
add_library(rayfold_embedded_host SHARED host/embedded/embedded_arrays.cpp host/embedded/embedded_calls.cpp
            host/embedded/embedded_interrupt.cpp host/embedded/embedded_modules.cpp host/embedded/embedded_display.cpp
            host/embedded/platform.cpp)
target_include_directories(rayfold_embedded_host PUBLIC ${PROJECT_SOURCE_DIR}/host/embedded/include
                           ${PROJECT_SOURCE_DIR}/host/embedded)
target_include_directories(rayfold_embedded_host PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(rayfold_embedded_host PRIVATE ${CMAKE_DL_LIBS})
# On Windows the host is a DLL beside the modules, and exports all it defines.
set_target_properties(rayfold_embedded_host PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${RAYFOLD_EMBEDDED_DIR}
                      RUNTIME_OUTPUT_DIRECTORY ${RAYFOLD_EMBEDDED_DIR} WINDOWS_EXPORT_ALL_SYMBOLS ON)

# The sources every module shares (input checks and conversion, memory
# needs, the scan presets, the host's interrupt and progress display), built
# against the embedded host.
add_library(rayfold_shared_embedded STATIC ${RAYFOLD_SHARED_SOURCES} host/interrupt_embedded.cpp
            host/call_display_embedded.cpp)
target_include_directories(rayfold_shared_embedded PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(rayfold_shared_embedded PUBLIC rayfold_embedded_host OpenMP::OpenMP_CXX)

# The slab entries are no part of a module: the command line calls them.
add_library(rayfold_lut_core STATIC ${RAYFOLD_LUT_SOURCES} lut/lut_slabs.cpp)
target_link_libraries(rayfold_lut_core PUBLIC rayfold_shared_embedded)

rayfold_add_module(rayfold_lut32 lower EMBEDDED_CORE rayfold_lut_core
  GATEWAY lut/lut_gateway.cpp
  SOURCES ${RAYFOLD_SHARED_SOURCES} ${RAYFOLD_LUT_SOURCES})

set(RAYFOLD_DIRECT_SOURCES host/upper_binding.cpp direct/direct_setup.cpp direct/direct_sizes.cpp
  direct/direct_backproject.cpp)
add_library(rayfold_direct_core STATIC ${RAYFOLD_DIRECT_SOURCES} direct/direct_slabs.cpp)
target_link_libraries(rayfold_direct_core PUBLIC rayfold_shared_embedded)

foreach(module rayfold_direct64 rayfold_direct64_legacy rayfold_direct32)
  rayfold_add_module(${module} upper EMBEDDED_CORE rayfold_direct_core
    GATEWAY direct/${module}.cpp
    SOURCES ${RAYFOLD_SHARED_SOURCES} ${RAYFOLD_DIRECT_SOURCES})
endforeach()

# The reconstruction filter: FFTW's single and double transforms.
# Debian packages FFTW for Linux only: a Windows build has no filter.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FFTW REQUIRED IMPORTED_TARGET fftw3 fftw3f)
  set(RAYFOLD_FILTER_SOURCES filter/filter_window.cpp filter/filter_response.cpp filter/filter_projections.cpp
      filter/fftw_plan_cache.cpp)
  add_library(rayfold_filter_core STATIC ${RAYFOLD_FILTER_SOURCES})
  target_link_libraries(rayfold_filter_core PUBLIC rayfold_shared_embedded PkgConfig::FFTW)

  rayfold_add_module(rayfold_filter lower EMBEDDED_CORE rayfold_filter_core
    GATEWAY filter/filter_gateway.cpp
    SOURCES ${RAYFOLD_SHARED_SOURCES} ${RAYFOLD_FILTER_SOURCES}
    LIBRARIES PkgConfig::FFTW)
  set(RAYFOLD_PACKAGE_LIBRARIES_rayfold_filter "-lfftw3 -lfftw3f")
endif()

# The forward projector matched to the backprojectors: their set-ups and ray
# lookups, its own transposed passes.
set(RAYFOLD_PROJECT_SOURCES project/projector_rays.cpp project/forward_project.cpp project/projector_inputs.cpp)
add_library(rayfold_project_core STATIC ${RAYFOLD_PROJECT_SOURCES})
target_link_libraries(rayfold_project_core PUBLIC rayfold_lut_core rayfold_direct_core)
set(RAYFOLD_PROJECTOR_MODULE_SOURCES ${RAYFOLD_SHARED_SOURCES} lut/lut_setup.cpp lut/ray_bin_table.cpp
  direct/direct_setup.cpp ${RAYFOLD_PROJECT_SOURCES})

rayfold_add_module(rayfold_project lower EMBEDDED_CORE rayfold_project_core
  GATEWAY project/project_gateway.cpp
  SOURCES ${RAYFOLD_PROJECTOR_MODULE_SOURCES})

# SIRT and CGLS on any matched pair of operators.
add_library(rayfold_iterative_core STATIC iterative/solvers.cpp)
target_link_libraries(rayfold_iterative_core PUBLIC rayfold_shared_embedded)
set(RAYFOLD_ITERATIVE_SOURCES iterative/solvers.cpp iterative/module_operators.cpp)
add_library(rayfold_module_operators STATIC iterative/module_operators.cpp)
target_link_libraries(rayfold_module_operators PUBLIC rayfold_iterative_core rayfold_project_core)
set(RAYFOLD_ITERATE_MODULE_SOURCES ${RAYFOLD_SHARED_SOURCES} ${RAYFOLD_LUT_SOURCES} ${RAYFOLD_DIRECT_SOURCES}
  ${RAYFOLD_PROJECT_SOURCES} ${RAYFOLD_ITERATIVE_SOURCES})
list(REMOVE_DUPLICATES RAYFOLD_ITERATE_MODULE_SOURCES)
rayfold_add_module(rayfold_iterate lower EMBEDDED_CORE rayfold_module_operators
  GATEWAY iterative/iterate_gateway.cpp
  SOURCES ${RAYFOLD_ITERATE_MODULE_SOURCES})
