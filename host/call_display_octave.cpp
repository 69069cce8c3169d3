// Octave writes the text of an extension into its pager stream, which a
// terminal session shows only when a line ends; a flush shows it at once.
// The interpreter's own flush, called directly: asking the interpreter to
// evaluate "fflush(stdout);" parses and runs a statement for each text,
// tens of microseconds (hundreds after a long pass has left the caches cold).
#include "call_display.h"

#include <octave/octave-config.h>
#include <octave/pager.h>

namespace host {

void show_text() { octave::flush_stdout(); }
void pass_begins(int, int64_t) {}
void slice_done() {}

}  // namespace host
