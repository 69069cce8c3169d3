# Checks that a Windows module file needs no DLL of the compiler's runtimes
# (C++, libgcc, OpenMP, threads), so that it loads with nothing beside it.
#   cmake -DOBJDUMP=<objdump> -DFILE=<module file> -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${FILE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${out}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
set(runtime ${imports})
list(FILTER runtime INCLUDE REGEX "^lib(stdc\\+\\+|gcc_s|gomp|winpthread)")
if(runtime)
  message(FATAL_ERROR "${FILE} needs the runtime DLLs [${runtime}] (imports: [${imports}])")
endif()
