/*
 * Prepares files for the slab tests by running the rayfold program: one function writes a phantom
 * input, the other runs a module on an input and returns the path of the result. File names are
 * fixed, so a second call in the same folder targets the same path.
 */
#include "slab_programs.h"

#include <stdexcept>

namespace slab_tests {

std::string make_phantom(const std::string& folder, int type, int nb, int angles, const std::string& sino_class) {
    const std::string in = folder + "/in.mat";
    const program_result r = run_program({rayfold_program, "phantom", "--type", std::to_string(type), "--nb",
                                          std::to_string(nb), "--angles", std::to_string(angles), "--class",
                                          sino_class, "--out", in});
    // The captured output goes into the exception because run_program has already removed its
    // file.
    if (r.status != 0) throw std::runtime_error("rayfold phantom failed:\n" + r.output);
    return in;
}

std::string whole_call(const std::string& folder, const std::string& module, const std::string& in,
                       const std::vector<std::string>& extra) {
    const std::string out = folder + "/whole.mat";
    std::vector<std::string> args = {rayfold_program, "run", "--module", module, "--in", in, "--out", out, "--format", "7.3"};
    args.insert(args.end(), extra.begin(), extra.end());
    const program_result r = run_program(args);
    if (r.status != 0) throw std::runtime_error("rayfold run failed:\n" + r.output);
    return out;
}

}  // namespace slab_tests
