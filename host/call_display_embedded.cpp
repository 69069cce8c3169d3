// The embedded host hands each text to its listener as it is printed, so
// there is nothing to flush; it keeps the passes' progress for its caller.
#include "call_display.h"

#include "embedded_progress.h"

namespace host {

void show_text() {}
void pass_begins(int pass, int64_t slices) { rayfold_embedded_pass_begins(pass, static_cast<long long>(slices)); }
void slice_done() { rayfold_embedded_slice_done(); }

}  // namespace host
