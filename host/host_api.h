// The host's extension interface, as every module sees it. Which host that
// is (Octave, MATLAB or the embedded one) is decided by the include path the
// build gives: the module code is the same for all of them.
#pragma once

#include <mex.h>
