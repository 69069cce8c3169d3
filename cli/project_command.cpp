// rayfold project: the projections of an image in a MAT file, by the
// forward projector rayfold_project in the geometry the options give,
// written with the nine parameters to another MAT file, ready for
// "rayfold run" and "rayfold reconstruct"; with --weights the data weights
// too (the module's second output, ns x na x np), to a file of their own.
// nb is the image's side: its element count is nb^D for the type's D image
// dimensions.
#include "commands.h"
#include "common/inputs.h"
#include "format_option.h"
#include "image_axes.h"
#include "mat_file.h"
#include "module_files.h"
#include "module_run.h"
#include "output_paths.h"
#include "phantom_options.h"

#include <cmath>
#include <cstdio>

namespace rayfold::cli {
namespace {

// The side whose D-th power is the image's element count; 0 where there is none.
int side_of(double elements, int dims) {
    const double nb = std::round(std::pow(elements, 1.0 / dims));
    return nb >= 1 && nb <= 2147483647.0 && std::pow(nb, dims) == elements ? int(nb) : 0;
}

// D of the type --type names, checked as the phantom's options check it.
int image_dims(const options& o) {
    return axes_for_type(scan_from_options(o, 1).type, 1).dims();
}

}  // namespace

int project_command(const std::vector<std::string>& args) {
    std::set<std::string> valued = scan_option_names();
    valued.insert({"in", "out", "weights", "format", "modules"});
    const options o(args, valued, {"quiet"});
    const std::string in_path = o.required("in"), out_path = o.required("out");
    const bool weighted = o.has("weights");
    const std::string weights_path = o.text("weights");
    const mat_format format = format_option(o);
    const int dims = image_dims(o);
    std::vector<named_path> outputs = {{"--out", out_path}};
    if (weighted) outputs.push_back({"--weights", weights_path});
    check_paths({{"--in", in_path}}, outputs);

    std::vector<embedded::array_ptr> in(input_count);
    int nb = 0;
    try {
        in[in_sino] = read_array(in_path, "image", "the image");
        const double elements = double(mxGetNumberOfElements(in[in_sino].get()));
        nb = side_of(elements, dims);
        if (!nb)
            throw input_error("variable 'image' in " + in_path + " has " + count_text(elements) + " elements; --type " +
                              o.text("type", "1") + " needs nb^" + std::to_string(dims) + " for a side nb");
    } catch (const input_error& e) {
        std::fprintf(stderr, "rayfold: %s\n", e.what());
        return 1;
    }
    const scan s = scan_from_options(o, nb);
    const double parameters[] = {double(s.np), double(s.na), double(s.ns), s.plri,    s.azii,
                                 s.speci,      double(s.nb), s.bin_center, double(s.type)};
    for (int k = in_np; k < input_count; ++k) in[size_t(k)] = embedded::make_double(parameters[k - in_np]);
    const double element = mxGetClassID(in[in_sino].get()) == mxSINGLE_CLASS ? 4 : 8;
    if (format == mat_format::v5) require_v5_room("sino", element * s.nb * s.ns * s.na * s.np);

    const std::string module = "rayfold_project";
    const int outputs_asked = weighted ? 2 : 1;
    embedded::call_result r = run_module(load_module(module_folder(o.text("modules")), module), module, embedded::pointers(in),
                                         o.has("quiet"), outputs_asked);
    if (r.failed) {
        std::fprintf(stderr, "rayfold: %s failed: %s\n", module.c_str(), r.message.c_str());
        return 1;
    }
    in[in_sino] = std::move(r.outputs[0]);
    std::vector<named_array> variables;
    for (int k = 0; k < input_count; ++k) variables.emplace_back(input_names[k], in[size_t(k)].get());
    write_mat_file(out_path, variables, format);
    std::printf("sino: %s written to %s with the nine parameters\n", describe(in[in_sino].get()).c_str(),
                out_path.c_str());
    if (outputs_asked == 2) {
        write_mat_file(weights_path, {{"weights", r.outputs[1].get()}}, format);
        std::printf("weights: %s written to %s\n", describe(r.outputs[1].get()).c_str(), weights_path.c_str());
    }
    return 0;
}

}  // namespace rayfold::cli
