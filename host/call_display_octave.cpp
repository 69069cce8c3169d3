// Octave writes the text of an extension into its pager stream, which a
// terminal session shows only when a line ends; a flush shows it at once.
#include "call_display.h"

#include "host_api.h"

namespace host {

void show_text() { mexEvalString("fflush(stdout);"); }
void pass_begins(int, int64_t) {}
void slice_done() {}

}  // namespace host
