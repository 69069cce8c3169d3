// The Windows API without the parts we never use and without its min and
// max macros, which would break std::min and std::max.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
