# Lays out the Octave package tree and packs it; run as
#   cmake -DCONTENTS=<build>/octave-package/contents.cmake -P make_package.cmake
# CONTENTS (written by octave_package.cmake) lists what goes in and where.

include(${CONTENTS})

set(stage ${GENERATED_DIR}/stage)
set(root ${stage}/${PACKAGE_NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${root}/inst ${root}/src)

file(COPY ${GENERATED_DIR}/DESCRIPTION ${GENERATED_DIR}/INDEX ${PACKAGE_FILES} DESTINATION ${root})
file(COPY ${GENERATED_DIR}/Makefile DESTINATION ${root}/src)
foreach(file ${INST_FILES})
  file(COPY ${SOURCE_DIR}/${file} DESTINATION ${root}/inst)
endforeach()
foreach(file ${SRC_FILES})
  get_filename_component(folder ${file} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${file} DESTINATION ${root}/src/${folder})
endforeach()

# Pack beside the target first so that a failed run leaves no partial tarball.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${TARBALL}.part ${PACKAGE_NAME}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${TARBALL}.part)
  message(FATAL_ERROR "Could not pack ${TARBALL}")
endif()
file(RENAME ${TARBALL}.part ${TARBALL})
