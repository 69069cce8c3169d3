// MATLAB updates its command window when it draws. "nocallbacks" defers the
// callbacks (timers, figure callbacks) that a draw would otherwise run, so
// nothing can call back into a module in the middle of its call.
#include "call_display.h"

#include "host_api.h"

namespace host {

void show_text() { mexEvalString("drawnow nocallbacks;"); }
void pass_begins(int, int64_t) {}
void slice_done() {}

}  // namespace host
