/* The embedded host's interrupt flag, its stand-in for Ctrl-C. */
#ifndef RAYFOLD_EMBEDDED_INTERRUPT_H
#define RAYFOLD_EMBEDDED_INTERRUPT_H

#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif

RAYFOLD_HOST_API int rayfold_embedded_interrupt_pending(void);
RAYFOLD_HOST_API void rayfold_embedded_clear_interrupt(void);

#ifdef __cplusplus
}
#endif

#endif
