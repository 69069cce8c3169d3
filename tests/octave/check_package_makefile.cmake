# The link flags the Octave package's Makefile gives each module, on Linux
# and on Windows (make -n in the unpacked package, OS=Windows_NT as Windows
# sets it): the ELF-only flags must reach no Windows link, and every Linux
# link must keep them.
#   cmake -DPACKAGE=<rayfold-x.y.z.tar.gz> -DWORK=<folder> -P check_package_makefile.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${PACKAGE} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc)
file(GLOB src ${WORK}/*/src)
if(rc OR NOT src)
  message(FATAL_ERROR "cannot unpack ${PACKAGE}")
endif()

function(link_lines os out)
  execute_process(COMMAND make -n -B -C ${src} OS=${os} MKOCTFILE=mkoctfile
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "make -n failed for OS=${os}")
  endif()
  string(REGEX MATCHALL "[^\n]*--mex[^\n]*" lines "${text}")
  list(LENGTH lines n)
  if(n LESS 4)
    message(FATAL_ERROR "OS=${os}: ${n} module links, expected one per module:\n${text}")
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

link_lines(Linux linux)
foreach(line IN LISTS linux)
  if(NOT line MATCHES "-Wl,--version-script=host/(lower|upper)_entry\\.map -Wl,-z,nodelete")
    message(FATAL_ERROR "a Linux link lacks its version script or -z nodelete:\n${line}")
  endif()
endforeach()

link_lines(Windows_NT windows)
foreach(line IN LISTS windows)
  if(line MATCHES "version-script|nodelete|\\.map")
    message(FATAL_ERROR "a Windows link carries an ELF-only flag:\n${line}")
  endif()
  if(line MATCHES "rayfold_lut32" AND NOT line MATCHES "-Wl,host/lower_entry\\.def")
    message(FATAL_ERROR "the Windows link of rayfold_lut32 lacks its export list:\n${line}")
  endif()
endforeach()
if(NOT EXISTS ${src}/host/lower_entry.def)
  message(FATAL_ERROR "the package lacks host/lower_entry.def")
endif()
