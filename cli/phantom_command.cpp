// rayfold phantom: writes a blob phantom's sinogram and the nine parameters
// to a MAT file, ready for "rayfold run" or for the modules in Octave; the
// blobs go along as rows [y3 x3 y2 y1 sigma amplitude] (the amplitude in
// the units --units names).
#include "commands.h"
#include "common/inputs.h"
#include "mat_file.h"
#include "output_paths.h"
#include "phantom_options.h"

#include <cstdio>

namespace rayfold::cli {
namespace {

// Lays the blobs out as an n x 6 double matrix. MAT arrays are stored column by column, so blob
// k's column j goes to v[k + j * n]: with 3 blobs, the sigma (j = 4) of the second (k = 1) lands
// in v[13].
embedded::array_ptr blob_rows(const std::vector<blob>& blobs) {
    embedded::array_ptr a = embedded::make_numeric(mxDOUBLE_CLASS, {blobs.size(), 6});
    double* v = embedded::data<double>(a.get());
    const size_t n = blobs.size();
    for (size_t k = 0; k < n; ++k) {
        const blob& g = blobs[k];
        const double row[6] = {g.centre[y3], g.centre[x3], g.centre[y2], g.centre[y1], g.sigma, g.amplitude};
        for (size_t j = 0; j < 6; ++j) v[k + j * n] = row[j];
    }
    return a;
}

}  // namespace

int phantom_command(const std::vector<std::string>& args) {
    std::set<std::string> valued = phantom_option_names();
    valued.insert({"out", "class", "format"});
    const options o(args, valued);
    const std::string out = o.required("out"), cls = o.text("class", "double"), format = o.text("format", "5");
    if (cls != "double" && cls != "single") throw usage_error("--class must be double or single, not '" + cls + "'");
    if (format != "5" && format != "7.3") throw usage_error("--format must be 5 (what Octave writes with save -v7 or -v6) or 7.3, not '" + format + "'");

    // Comes before the phantom is built, so an unusable output path is refused before time goes
    // into the sinogram.
    check_paths({}, {{"--out", out}});
    const phantom_case p = phantom_from_options(o);
    const scan& g = p.geometry;
    // The first factor is cast to double so that the product of four counts cannot overflow int.
    if (format == "5")
        require_v5_room("sino", double(g.nb) * g.ns * g.na * g.np * (cls == "single" ? 4.0 : 8.0));
    // The double sinogram is a temporary that dies at the end of this statement, so only the
    // module's copy is held while the file is written.
    const auto inputs = module_inputs(blob_sinogram(p.geometry, p.blobs, p.units), p.geometry,
                                      cls == "single" ? mxSINGLE_CLASS : mxDOUBLE_CLASS);
    // Filled with the bare pointers from get(); `inputs` and `blobs` keep ownership and must
    // outlive write_mat_file. Names are paired by position, so input_names has to follow the order
    // in which module_inputs pushes its arrays.
    std::vector<named_array> variables;
    for (size_t k = 0; k < inputs.size(); ++k) variables.emplace_back(input_names[k], inputs[k].get());
    const embedded::array_ptr blobs = blob_rows(p.blobs);
    variables.emplace_back("blobs", blobs.get());
    write_mat_file(out, variables, format == "5" ? mat_format::v5 : mat_format::v73);
    const scan& s = p.geometry;
    std::printf("phantom: type %d, nb %d, np %d, na %d, ns %d, %zu %s (%s); %s written to %s\n", s.type, s.nb,
                s.np, s.na, s.ns, p.blobs.size(), p.blobs.size() == 1 ? "blob" : "blobs",
                p.units == blob_units::physical ? "hyperplane integrals" : "amplitude = projection peak",
                describe(inputs[0].get()).c_str(), out.c_str());
    return 0;
}

}  // namespace rayfold::cli
