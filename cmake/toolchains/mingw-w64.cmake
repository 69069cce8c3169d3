# Cross-building for Windows with Debian's MinGW-w64 compilers, the -posix
# ones (their C++ threads and libgomp run on winpthreads). Included by the
# toolchain files of this folder after they set RAYFOLD_MINGW_TRIPLET.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${RAYFOLD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RAYFOLD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RAYFOLD_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${RAYFOLD_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
