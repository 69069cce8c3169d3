# Building for Windows with MinGW-w64 (the toolchain files in
# cmake/toolchains/) and running the tests under Wine.
#
# The module folder build/embedded gets the compiler's runtime DLLs (C++,
# OpenMP, threads) beside the modules and the embedded host, so it is
# complete as it stands. Tests and gtest's test discovery run through a
# wrapper that starts Wine with a prefix of this build's own.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
  # Windows keeps the stack aligned to 4 bytes on 32-bit; the SSE code
  # must not assume more when the host calls in.
  add_compile_options(-mstackrealign)
endif()

# The compiler driver picks OpenMP's library (-fopenmp), the DLL or, in a
# -static link, the archive.
set_target_properties(OpenMP::OpenMP_CXX PROPERTIES INTERFACE_LINK_LIBRARIES "" INTERFACE_LINK_OPTIONS -fopenmp)

# Modules that carry the C++, OpenMP and thread runtimes inside, as
# matlab/build_rayfold.m links them for MATLAB: they load with no compiler
# DLL beside them, and each has an OpenMP runtime of its own, which the
# thread counts a test sets for its process do not reach. 64-bit only: on
# 32-bit an error the embedded host raises unwinds through the module's
# frames, which a (DWARF) runtime of the module's own would not find.
option(RAYFOLD_STATIC_RUNTIME "Link the compiler's runtimes into each 64-bit Windows module" OFF)
if(RAYFOLD_STATIC_RUNTIME AND NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  message(FATAL_ERROR "RAYFOLD_STATIC_RUNTIME is for 64-bit builds")
endif()

set(RAYFOLD_WINDOWS_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libgomp-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
    list(APPEND RAYFOLD_WINDOWS_RUNTIME ${path})
  endif()
endforeach()
file(COPY ${RAYFOLD_WINDOWS_RUNTIME} DESTINATION ${RAYFOLD_EMBEDDED_DIR})

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()
# wine64 runs 32-bit programs too, through the 32-bit loader (Debian's wine32).
find_program(RAYFOLD_WINE wine64 HINTS /usr/lib/wine)
set(wine_ready ${RAYFOLD_WINE})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(RAYFOLD_WINE32_LOADER wine HINTS /usr/lib/wine)
  if(NOT RAYFOLD_WINE32_LOADER)
    set(wine_ready OFF)
  endif()
endif()
if(NOT wine_ready)
  message(STATUS "Wine (wine64, and wine32 for 32-bit programs) not found: the tests are not built")
  set(RAYFOLD_TESTS OFF)
  return()
endif()
set(RAYFOLD_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine_run.sh.in ${CMAKE_BINARY_DIR}/wine_run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine_run)
# Test lists are read when CTest runs, not at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
message(STATUS "Windows tests run under ${RAYFOLD_WINE}")
