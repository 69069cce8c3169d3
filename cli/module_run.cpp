/*
 * Runs module calls for the command line, with progress shown and Ctrl-C turned into an interrupt
 * request. run_module and run_solver each build a progress_display and a listener that feeds it,
 * then go through run_with, which sets the listener and the signal handler before the call. They
 * differ in the listener: run_solver's also reads iteration numbers out of the text.
 */
#include "module_run.h"

#include "module_files.h"
#include "progress.h"

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace rayfold::cli {

// A file is loaded once and kept in a static map until the program ends, so the returned reference
// stays valid. A failed load leaves an empty entry, which the next call tries again.
const embedded::module& load_module(const std::string& folder, const std::string& name) {
    static std::map<std::string, std::unique_ptr<embedded::module>> loaded;
    const std::string file = module_file(folder, name);
    auto& m = loaded[file];
    if (!m) {
        if (!std::filesystem::exists(file))
            throw std::runtime_error("module file " + file + " not found (build the project, or give --modules DIR)");
        m = std::make_unique<embedded::module>(file);
    }
    return *m;
}

// Ctrl-C during a call raises the host's interrupt flag: the module stops at
// its next check and the call ends with an error, its buffers released.
class interrupt_on_ctrl_c {
public:
    interrupt_on_ctrl_c() {
        struct sigaction action {};
        action.sa_handler = [](int) { embedded::request_interrupt(); };
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    // Puts back the handler found at construction, so nested objects must be destroyed in reverse
    // order of creation.
    ~interrupt_on_ctrl_c() { sigaction(SIGINT, &previous_, nullptr); }
    interrupt_on_ctrl_c(const interrupt_on_ctrl_c&) = delete;
    interrupt_on_ctrl_c& operator=(const interrupt_on_ctrl_c&) = delete;

private:
    struct sigaction previous_ {};
};

namespace {

embedded::call_result run_with(progress_display& progress, const embedded::module& module,
                               const std::vector<const mxArray*>& inputs,
                               const std::function<void(const std::string&)>& listener, int outputs = 1) {
    embedded::set_text_listener(listener);
    const interrupt_on_ctrl_c ctrl_c;
    embedded::call_result result = module.call(outputs, inputs);
    // The listener refers to the caller's progress display, so it is removed before that goes out
    // of scope.
    embedded::set_text_listener(nullptr);
    progress.finish();
    return result;
}

}  // namespace

embedded::call_result run_solver(const embedded::module& module, const std::string& name,
                                 const std::vector<const mxArray*>& inputs, long long iterations, bool quiet,
                                 std::FILE* out) {
    progress_display progress(name, quiet, out);
    progress.count_steps("iteration", iterations);
    return run_with(progress, module, inputs, [&](const std::string& text) {
        progress.text(text);
        long long k = 0;
        // A text holding both iteration 3 and iteration 4 reports step 3, then step 4; a match
        // with no number after it is skipped.
        for (size_t at = text.find("iteration "); at != std::string::npos; at = text.find("iteration ", at + 1))
            if (std::sscanf(text.c_str() + at, "iteration %lld", &k) == 1) progress.step_done(k);
    });
}

embedded::call_result run_module(const embedded::module& module, const std::string& name,
                                 const std::vector<const mxArray*>& inputs, bool quiet, int outputs, std::FILE* out) {
    progress_display progress(name, quiet, out);
    return run_with(progress, module, inputs, [&](const std::string& text) { progress.text(text); }, outputs);
}

void with_ctrl_c_interrupt(const std::function<void()>& body) {
    const interrupt_on_ctrl_c ctrl_c;
    body();
}

}  // namespace rayfold::cli
