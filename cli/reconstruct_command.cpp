// rayfold reconstruct: an image from the ten inputs in a MAT file, by SIRT
// or CGLS (the solver module, its iterations counted on the bar) or by
// filtered backprojection (the filter module, then the backprojector of
// the data's class), written to another MAT file as an array of D
// dimensions of side nb.
#include "atomic_file.h"
#include "commands.h"
#include "format_option.h"
#include "mat_file.h"
#include "module_files.h"
#include "module_run.h"
#include "options.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rayfold::cli {
namespace {

using embedded::array_ptr;

int dims_of(double type) { return type == 14 ? 3 : int(std::floor((13 - type) / 3)); }

// A direct module's column as the array of D dimensions of side nb it holds.
array_ptr as_array(const mxArray* column, double nb, double type) {
    std::vector<size_t> lengths(size_t(dims_of(type)), size_t(nb));
    array_ptr image = embedded::make_numeric(mxGetClassID(column), lengths);
    const size_t bytes = mxGetClassID(column) == mxSINGLE_CLASS ? 4 : 8;
    std::memcpy(mxGetData(image.get()), mxGetData(column), bytes * mxGetNumberOfElements(column));
    return image;
}

// The call's result, or null after reporting its failure.
array_ptr result_of(embedded::call_result&& r, const std::string& module) {
    if (r.failed) {
        std::fprintf(stderr, "rayfold: %s failed: %s\n", module.c_str(), r.message.c_str());
        return nullptr;
    }
    return std::move(r.outputs[0]);
}

array_ptr iterate(const options& o, const std::string& method, std::vector<array_ptr> in, const std::string& folder) {
    const int iterations = o.whole("iterations", 20, 0);
    const double tolerance = o.number("tolerance", 0);
    if (o.has("nonnegative") && method != "sirt") throw usage_error("--nonnegative is an option of --method sirt");
    for (double v : {method == "sirt" ? 1.0 : 2.0, double(iterations), tolerance, o.has("nonnegative") ? 1.0 : 0.0})
        in.push_back(embedded::make_double(v));
    in.push_back(embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}));  // no initial image
    in.push_back(embedded::make_double(1));                           // a line per iteration, for the bar
    const std::string module = "rayfold_iterate";
    return result_of(run_solver(load_module(folder, module), module, embedded::pointers(in), iterations, o.has("quiet")), module);
}

array_ptr filtered_backprojection(const options& o, std::vector<array_ptr> in, const std::string& folder) {
    if (o.has("iterations") || o.has("tolerance") || o.has("nonnegative"))
        throw usage_error("--iterations, --tolerance and --nonnegative are options of --method sirt and cgls");
    std::vector<array_ptr> filter_in;
    filter_in.push_back(std::move(in[0]));
    filter_in.push_back(embedded::make_double(mxGetScalar(in[7].get())));
    filter_in.push_back(embedded::make_double(mxGetScalar(in[9].get())));
    filter_in.push_back(embedded::make_string(o.text("filter", "Ram-Lak")));
    array_ptr g = result_of(run_module(load_module(folder, "rayfold_filter"), "rayfold_filter", embedded::pointers(filter_in), o.has("quiet")),
                            "rayfold_filter");
    if (!g) return nullptr;
    const bool single = mxGetClassID(g.get()) == mxSINGLE_CLASS;
    const std::string module = single ? "rayfold_lut32" : "rayfold_direct64";
    in[0] = std::move(g);
    array_ptr image = result_of(run_module(load_module(folder, module), module, embedded::pointers(in), o.has("quiet")), module);
    if (!image || single) return image;
    return as_array(image.get(), mxGetScalar(in[7].get()), mxGetScalar(in[9].get()));
}

}  // namespace

int reconstruct_command(const std::vector<std::string>& args) {
    const options o(args, {"method", "iterations", "tolerance", "filter", "in", "out", "format", "modules"},
                    {"nonnegative", "quiet"});
    const std::string method = o.required("method"), in_path = o.required("in"), out_path = o.required("out");
    if (method != "sirt" && method != "cgls" && method != "fbp") throw usage_error("--method must be sirt, cgls or fbp");
    if (o.has("filter") && method != "fbp") throw usage_error("--filter is an option of --method fbp");
    const mat_format format = format_option(o);
    require_writable_folder(out_path);

    std::vector<array_ptr> in;
    try {
        in = read_module_inputs(in_path);
    } catch (const input_error& e) {
        std::fprintf(stderr, "rayfold: %s\n", e.what());
        return 1;
    }
    const std::string folder = module_folder(o.text("modules"));
    const array_ptr image = method == "fbp" ? filtered_backprojection(o, std::move(in), folder)
                                            : iterate(o, method, std::move(in), folder);
    if (!image) return 1;
    write_mat_file(out_path, {{"image", image.get()}}, format);
    std::printf("image: %s written to %s\n", describe(image.get()).c_str(), out_path.c_str());
    return 0;
}

}  // namespace rayfold::cli
