/* The embedded host's record of how far a call's passes are. */
#ifndef RAYFOLD_EMBEDDED_PROGRESS_H
#define RAYFOLD_EMBEDDED_PROGRESS_H

#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif

RAYFOLD_HOST_API void rayfold_embedded_pass_begins(int pass, long long slices);
RAYFOLD_HOST_API void rayfold_embedded_slice_done(void);

#ifdef __cplusplus
}
#endif

#endif
