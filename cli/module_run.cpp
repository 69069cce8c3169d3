#include "module_run.h"

#include "call_estimate.h"
#include "module_files.h"
#include "progress.h"

#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

namespace rayfold::cli {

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

namespace {

// The estimate needs the nine scalars; a call with malformed ones gets none
// (the module refuses it at once).
double estimate_for(const embedded::module& module, const std::vector<const mxArray*>& inputs) {
    if (inputs.size() != 10) return 0;
    for (size_t k = 1; k < 10; ++k)
        if (!mxIsNumeric(inputs[k]) || mxGetNumberOfElements(inputs[k]) != 1) return 0;
    const call_shape shape{mxGetScalar(inputs[1]), mxGetScalar(inputs[2]), mxGetScalar(inputs[3]),
                           mxGetScalar(inputs[7]), mxGetScalar(inputs[9]), mxGetClassID(inputs[0])};
    return estimate_seconds(module, shape);
}

}  // namespace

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
    ~interrupt_on_ctrl_c() { sigaction(SIGINT, &previous_, nullptr); }
    interrupt_on_ctrl_c(const interrupt_on_ctrl_c&) = delete;
    interrupt_on_ctrl_c& operator=(const interrupt_on_ctrl_c&) = delete;

private:
    struct sigaction previous_ {};
};

embedded::call_result run_module(const embedded::module& module, const std::string& name,
                                 const std::vector<const mxArray*>& inputs, std::FILE* out) {
    progress_display progress(name, estimate_for(module, inputs), out);
    const interrupt_on_ctrl_c ctrl_c;
    embedded::call_result result = module.call(1, inputs);
    progress.finish();
    return result;
}

void print_transcript(const std::string& transcript, std::FILE* out) {
    std::fwrite(transcript.data(), 1, transcript.size(), out);
    if (!transcript.empty() && transcript.back() != '\n') std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace rayfold::cli
