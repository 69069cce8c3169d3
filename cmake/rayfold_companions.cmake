# The .m files that ship beside the modules: one help text per module (a MEX
# file carries no help of its own; the host calls the module and reads the
# help from the .m file of the same name), new_line, which the direct
# modules call, and the phantom function. They are copied into build/mex
# next to the modules.

set(RAYFOLD_MODULE_NAMES rayfold_lut32 rayfold_direct64 rayfold_direct64_legacy rayfold_direct32 rayfold_filter)
list(APPEND RAYFOLD_MODULE_NAMES rayfold_project rayfold_iterate)
set(RAYFOLD_HELPER_NAMES new_line rayfold_phantom)
list(APPEND RAYFOLD_HELPER_NAMES rayfold_sirt rayfold_cgls rayfold_iterative_call)
list(APPEND RAYFOLD_HELPER_NAMES rayfold_reconstruct)
set(RAYFOLD_COMPANIONS)
foreach(name ${RAYFOLD_MODULE_NAMES} ${RAYFOLD_HELPER_NAMES})
  list(APPEND RAYFOLD_COMPANIONS matlab/${name}.m)
endforeach()

set(copies)
foreach(file ${RAYFOLD_COMPANIONS})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${RAYFOLD_MODULE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/${file} ${RAYFOLD_MODULE_DIR}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${file} VERBATIM)
  list(APPEND copies ${RAYFOLD_MODULE_DIR}/${name})
endforeach()
add_custom_target(rayfold_companions ALL DEPENDS ${copies})

include(${PROJECT_SOURCE_DIR}/packaging/octave/octave_package.cmake)
