# Floating point follows IEEE semantics exactly: no contraction into fused
# multiply-adds, no reassociation, no x87 extended precision. These flags
# apply to every target and every host build.
set(RAYFOLD_FP_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  list(APPEND RAYFOLD_FP_FLAGS -mfpmath=sse -msse2)
endif()
add_compile_options(${RAYFOLD_FP_FLAGS} -Wall -Wextra)
foreach(flag -ffast-math -Ofast -funsafe-math-optimizations)
  string(FIND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE}" "${flag}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${flag} would break the exact rounding the modules promise")
  endif()
endforeach()

if(RAYFOLD_NATIVE)
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-march=native RAYFOLD_HAS_MARCH_NATIVE)
  if(RAYFOLD_HAS_MARCH_NATIVE)
    add_compile_options(-march=native)
  endif()
endif()
# The passes choose their vector width when a call starts (common/vector_width.h),
# each width built from the same source. Their baseline stays the portable one
# in a native build too, so that every width is built and tested as installed.
if(RAYFOLD_HAS_MARCH_NATIVE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
   AND NOT WIN32)
  set_source_files_properties(lut/backproject_three_pass.cpp direct/direct_backproject.cpp project/forward_project.cpp
                              PROPERTIES COMPILE_OPTIONS "-march=x86-64;-mtune=generic")
endif()

if(RAYFOLD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(OpenMP REQUIRED COMPONENTS CXX)
