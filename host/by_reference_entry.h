// Name and calling convention of a by-reference module's entry, shared by
// the module that exports it and the embedded host that looks it up. The
// platform's by-reference (Fortran-style) convention: gfortran's lower case
// with a trailing underscore on Linux and macOS; upper case on Windows,
// called as stdcall on 32-bit, where the linker's symbol is _MEXFUNCTION@16
// and the DLL exports it as MEXFUNCTION@16.
#pragma once

#if defined(_WIN32)
#define RAYFOLD_BY_REF_ENTRY MEXFUNCTION
#if defined(_WIN64)
#define RAYFOLD_BY_REF_CALLING
#define RAYFOLD_BY_REF_EXPORTED_NAME "MEXFUNCTION"
#else
#define RAYFOLD_BY_REF_CALLING __stdcall
#define RAYFOLD_BY_REF_EXPORTED_NAME "MEXFUNCTION@16"
#endif
#else
#define RAYFOLD_BY_REF_ENTRY mexfunction_
#define RAYFOLD_BY_REF_CALLING
#define RAYFOLD_BY_REF_EXPORTED_NAME "mexfunction_"
#endif
