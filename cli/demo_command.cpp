// rayfold demo: a blob phantom reconstructed by one module, with the
// module's own text and a summary a person can check: where each blob was
// placed and how far the nearest local maximum of the image lies from it.
// Unless --filter none, the same phantom is also reconstructed from its
// filtered projections (rayfold_filter, Ram-Lak by default): each blob's
// true value beside the value found at its centre, both images side by side.
#include "atomic_file.h"
#include "commands.h"
#include "demo_phantom.h"
#include "image_picture.h"
#include "image_values.h"
#include "local_maxima.h"
#include "module_files.h"
#include "module_table.h"
#include "module_run.h"
#include "output_paths.h"
#include "phantom_options.h"
#include "sinogram_filter.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace rayfold::cli {
namespace {

// Passed to local_maxima and repeated in the closing line of the summary, so that the printed
// count says which maxima it covers.
const double maxima_fraction = 0.25;  // maxima below this share of the peak are background

// Writes the full axes only, in storage order, so the numbers line up with the names from
// axes_text. Each coordinate is cut to an integer: 24.0 prints as 24. The text is still empty at
// the first axis, which is what selects the opening parenthesis over the comma.
std::string position_text(const position& p, const image_axes& axes) {
    std::string text;
    for (int a : axes.full_axes()) text += (text.empty() ? "(" : ", ") + std::to_string(int(p[a]));
    return text + ")";
}

std::string axes_text(const image_axes& axes) {
    std::string text;
    for (int a : axes.full_axes()) text += (text.empty() ? "" : ", ") + std::string(axis_name(a));
    return text;
}

void print_setup(const phantom_case& p, const std::string& module, const image_axes& axes) {
    const scan& s = p.geometry;
    std::printf("rayfold demo: %s, type %d, nb %d, np %d, na %d, ns %d, bin_center %g\n", module.c_str(), s.type, s.nb,
                s.np, s.na, s.ns, s.bin_center);
    std::printf("image axes (%s), %s; collapsed axes at position %d\n", axes_text(axes).c_str(),
                axes.shape_text().c_str(), axes.mid);
    // The first blob is read without a test, so the phantom must hold at least one. Its sigma and
    // amplitude are the only ones printed; the units decide what the amplitude is called.
    std::printf("phantom: %zu Gaussian %s, sigma %g, %s %g\n", p.blobs.size(), p.blobs.size() == 1 ? "blob" : "blobs",
                p.blobs[0].sigma,
                p.units == blob_units::physical ? "amplitude" : "projection peak", p.blobs[0].amplitude);
}

void print_summary(const phantom_case& p, const image_axes& axes, const image_view& image) {
    // Found once for the whole image and then searched for each blob. A maximum is not used up by
    // a match, so two blobs that merged in the image can both report the same one.
    const std::vector<maximum> maxima = local_maxima(image, axes, maxima_fraction);
    const std::string head = "placed at (" + axes_text(axes) + ")";
    std::printf("blob  %-26s nearest local maximum      distance\n", head.c_str());
    for (size_t k = 0; k < p.blobs.size(); ++k) {
        // A null result leaves "none" and "-" in the row instead of a position and a distance.
        const maximum* m = nearest(maxima, p.blobs[k].centre);
        const std::string found = m ? position_text(m->at, axes) : "none";
        std::printf("%-5zu %-26s %-26s ", k + 1, position_text(p.blobs[k].centre, axes).c_str(), found.c_str());
        if (m) std::printf("%.2f\n", distance(m->at, p.blobs[k].centre));
        else std::printf("-\n");
    }
    std::printf("local maxima of at least %g of the largest value: %zu\n", maxima_fraction, maxima.size());
}

// The object's value at each blob centre against what the filtered
// reconstruction holds there.
void print_values(const phantom_case& p, const image_axes& axes, const image_view& image, const std::string& window) {
    // The length of this head is also the indent of the rows below, which keeps the columns under
    // their titles. With "Ram-Lak" it has 20 characters, so each row starts with 20 spaces.
    const std::string head = "filtered (" + window + "): ";
    std::printf("\n%sblob  true value   at its centre   ratio\n", head.c_str());
    for (size_t k = 0; k < p.blobs.size(); ++k) {
        const double truth = object_value(p.blobs, p.blobs[k].centre, axes, p.units);
        // The value is read at one element, without interpolation, so the centre must be a whole
        // position within 1..nb on the full axes.
        const double found = image[axes.offset(p.blobs[k].centre)];
        std::printf("%*s%-5zu %-12.5g %-15.5g %.3f\n", int(head.size()), "", k + 1, truth, found, found / truth);
    }
}

}  // namespace

// Checks the options first, then filters, runs the module once or twice, and only then analyses.
// Bad options leave as usage_error, a failed module call returns 1, and 0 means the summary and
// any picture were finished.
int demo_command(const std::vector<std::string>& args) {
    // The phantom's own options are taken from phantom_option_names, so an option added there is
    // accepted here as well.
    std::set<std::string> valued = phantom_option_names();
    valued.insert({"module", "png", "modules", "filter"});
    const options o(args, valued, {"no-png", "quiet"});
    const bool quiet = o.has("quiet");
    const std::string module = o.text("module", "rayfold_lut32");
    // This test must come before the find_module call below, whose result is dereferenced without
    // a null check.
    if (!is_module_name(module)) throw usage_error("--module: no module named '" + module + "'");
    const phantom_case p = phantom_from_options(o);
    // Done before any computing, and skipped when no picture is asked for. The default name must
    // be the same as the one used when the picture is written.
    if (!o.has("no-png")) check_paths({}, {{"--png", o.text("png", "demo.png")}});
    const image_axes axes = axes_for_type(p.geometry.type, p.geometry.nb);
    print_setup(p, module, axes);

    const mxClassID sino_class = embedded::find_module(module)->data_class;
    const auto inputs = module_inputs(blob_sinogram(p.geometry, p.blobs, p.units), p.geometry, sino_class);
    const std::string window = o.text("filter", "Ram-Lak");
    // Case does not matter here: "None" and "NONE" also turn the filter off.
    const bool filtered = strcasecmp(window.c_str(), "none") != 0;
    const std::string folder = module_folder(o.text("modules"));
    // These are plain pointers into inputs. Only the first, the sinogram, is exchanged below, so
    // both runs get the same counts, type and bin_center, and inputs must outlive both calls.
    std::vector<const mxArray*> filtered_inputs = embedded::pointers(inputs);
    // Declared outside the branch because filtered_inputs keeps a pointer to it until the second
    // run is over.
    embedded::array_ptr g;
    if (filtered) {  // first, so that a window the filter refuses ends the demo at once
        // In the argument order that time_call also uses, index 7 is nb and index 9 is the type.
        g = filter_sinogram(folder, inputs[0].get(), inputs[7].get(), inputs[9].get(), window, sino_class);
        filtered_inputs[0] = g.get();
    }
    const embedded::module& m = load_module(folder, module);
    if (!quiet) std::printf("\n");
    const embedded::call_result r = run_module(m, module, embedded::pointers(inputs), quiet);
    embedded::call_result rf;
    // A failure of the first run skips the second; rf then keeps its default state, as it does
    // with the filter off.
    if (!r.failed && filtered) {
        if (!quiet) std::printf("\nthe same projections filtered (%s):\n", window.c_str());
        rf = run_module(m, module, filtered_inputs, quiet);
    }
    // The first run's failure is reported in preference to the second's, and the outputs are not
    // touched after either.
    if (const embedded::call_result* failure = r.failed ? &r : rf.failed ? &rf : nullptr) {
        std::fprintf(stderr, "rayfold: %s failed: %s\n", module.c_str(), failure->message.c_str());
        return 1;
    }
    // The analysis is a step of its own, timed as the call is.
    const auto start = std::chrono::steady_clock::now();
    const image_view image(r.outputs[0].get());
    std::printf("\nanalysis: the local maxima nearest the blobs%s\n", o.has("no-png") ? "" : ", then the picture");
    // Output to a pipe or file is buffered, so without this the heading might appear only after
    // the analysis it announces.
    std::fflush(stdout);
    // Positions are judged on the unfiltered image, values on the filtered one.
    print_summary(p, axes, image);
    if (filtered) print_values(p, axes, image_view(rf.outputs[0].get()), window);
    if (!o.has("no-png")) {
        const std::string png = o.text("png", "demo.png");
        // The centres serve twice: they choose the planes that are cut and the places where rings
        // are drawn.
        std::vector<position> placed;
        for (const blob& b : p.blobs) placed.push_back(b.centre);
        const std::string title = module + " type " + std::to_string(p.geometry.type) + " nb " +
                                  std::to_string(p.geometry.nb);
        if (filtered)
            write_images_png(png,
                             {{image, title + ", unfiltered"}, {image_view(rf.outputs[0].get()), "filtered: " + window}},
                             axes, placed);
        else write_image_png(png, image, axes, title + ", cut through each blob (rings: where it was placed)", placed);
        std::printf("picture: %s\n", std::filesystem::absolute(png).string().c_str());
    }
    std::printf("analysis: finished in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

}  // namespace rayfold::cli
