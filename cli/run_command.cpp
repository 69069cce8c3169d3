// rayfold run: one module call on inputs read from a MAT file, the image
// written to another. The inputs keep the classes they were stored with;
// --filter NAME runs rayfold_filter on sino first (sinogram_filter.h).
#include "atomic_file.h"
#include "byte_size.h"
#include "commands.h"
#include "format_option.h"
#include "common/call_error.h"
#include "common/inputs.h"
#include "image_picture.h"
#include "image_values.h"
#include "lut/scan_preset.h"
#include "mat_file.h"
#include "module_files.h"
#include "module_run.h"
#include "module_table.h"
#include "options.h"
#include "output_paths.h"
#include "sinogram_filter.h"
#include "slab_run.h"

#include <cmath>
#include <cstdio>

namespace rayfold::cli {
namespace {

// Takes type and nb from the call's inputs, not from the image, so `in` must still hold all ten.
// Both are cut to whole numbers in the text passed last: nb 256.7 shows as nb 256.
void write_picture(const std::string& png, const std::vector<embedded::array_ptr>& in, const mxArray* image,
                   const std::string& module) {
    const double type = mxGetScalar(in[9].get()), nb = mxGetScalar(in[7].get());
    write_image_png(png, image_view(image), axes_of_call(type, nb),
                    module + " type " + std::to_string(int(type)) + " nb " + std::to_string(int(nb)));
    std::printf("picture: %s\n", png.c_str());
}

// The bytes of the image the module returns for these inputs: nb's whole
// part to the power of the type's dimensions; 0 where the module refuses.
double image_bytes(const std::string& module, const std::vector<embedded::array_ptr>& in) {
    // The size follows from the inputs alone, before anything is computed: nb 256.7 counts as 256,
    // and a single-precision image of 3 dimensions then takes 4 * 256^3 = 67108864 bytes.
    const double nb = std::trunc(mxGetScalar(in[in_nb].get())), type = mxGetScalar(in[in_type].get());
    // The range test comes before the cast, so NaN or a huge type never reaches int(type); 14.5
    // passes and is looked up as 14.
    const scan_preset* preset = type >= 1 && type < 15 ? find_scan_preset(int(type)) : nullptr;
    // Written as !(nb >= 1) so that NaN also ends here; nb < 1 would let it through.
    if (!preset || !(nb >= 1)) return 0;
    const double element = embedded::find_module(module)->data_class == mxDOUBLE_CLASS ? 8 : 4;
    return element * std::pow(nb, preset->dims());
}

// --memory: slab by slab into a version 7.3 file, the image never whole in memory.
int run_with_memory_budget(const options& o, const std::string& module, const std::vector<const mxArray*>& raw) {
    const double budget = parse_byte_size(o.text("memory"), "--memory");
    try {
        std::string transcript;
        std::FILE* progress = o.has("quiet") ? nullptr : stdout;
        with_ctrl_c_interrupt([&] { transcript = run_in_slabs(module, raw, o.text("out"), budget, progress); });
        // Reached only when the whole slab run succeeded: a refused one writes no transcript,
        // unlike the whole-image path in run_command.
        if (o.has("transcript")) write_text_file(o.text("transcript"), transcript);
    } catch (const call_error& e) {
        // Only a module's refusal is handled here. A budget too small for one position is a
        // std::runtime_error from schedule_within, which this handler does not catch.
        std::fprintf(stderr, "rayfold: %s failed: %s\n", module.c_str(), e.text());
        return 1;
    }
    std::printf("image: written to %s slab by slab\n", o.text("out").c_str());
    return 0;
}

}  // namespace

int run_command(const std::vector<std::string>& args) {
    const options o(args, {"module", "in", "out", "png", "transcript", "modules", "format", "memory", "filter"}, {"quiet"});
    const std::string module = o.required("module"), in_path = o.required("in"), out_path = o.required("out");
    if (!is_module_name(module)) throw usage_error("--module: no module named '" + module + "'");
    const mat_format format = format_option(o);
    // A slab run never holds the whole image, which write_picture needs.
    if (o.has("memory") && (format == mat_format::v5 || o.has("png")))
        throw usage_error("--memory writes a version 7.3 file and no picture: --format 5 and --png do not go with it");
    std::vector<named_path> outputs;
    for (const char* file : {"out", "png", "transcript"})
        if (o.has(file)) outputs.push_back({std::string("--") + file, o.text(file)});
    check_paths({{"--in", in_path}}, outputs);

    std::vector<embedded::array_ptr> in;
    try {
        in = read_module_inputs(in_path);
    } catch (const input_error& e) {
        std::fprintf(stderr, "rayfold: %s\n", e.what());
        return 1;
    }
    if (o.has("filter")) {
        try {
            // The filter reads the old in[0] through a borrowed pointer; the assignment replaces
            // it only after the call has returned.
            in[0] = filter_sinogram(module_folder(o.text("modules")), in[0].get(), in[7].get(), in[9].get(),
                                    o.text("filter"), embedded::find_module(module)->data_class);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "rayfold: %s\n", e.what());
            return 1;
        }
    }
    // Asked before the module runs, so an image too big for the format costs no computation.
    if (format == mat_format::v5) require_v5_room("image", image_bytes(module, in));
    // Borrowed pointers, taken after the filter step: taken earlier, raw[0] would point at the
    // replaced sinogram. `in` must outlive every use of raw.
    const std::vector<const mxArray*> raw = embedded::pointers(in);
    if (o.has("memory")) return run_with_memory_budget(o, module, raw);
    const embedded::module& m = load_module(module_folder(o.text("modules")), module);
    const embedded::call_result r = run_module(m, module, raw, o.has("quiet"));
    // Saved before the failure test, so a failed call still leaves its text to read.
    if (o.has("transcript")) write_text_file(o.text("transcript"), r.transcript);
    if (r.failed) {
        std::fprintf(stderr, "rayfold: %s failed: %s\n", module.c_str(), r.message.c_str());
        return 1;
    }
    // Owned by r, which has to live until the file and the picture are written.
    const mxArray* image = r.outputs[0].get();
    write_mat_file(out_path, {{"image", image}}, format);
    std::printf("image: %s written to %s\n", describe(image).c_str(), out_path.c_str());
    if (o.has("png")) write_picture(o.text("png"), in, image, module);
    return 0;
}

}  // namespace rayfold::cli
