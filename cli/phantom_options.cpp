/*
 * Turns command-line options into a scan and a list of blobs, and a finished sinogram into the
 * argument list of a module call. The scan starts from demo_scan's preset for the type, which the
 * offsets and the bin centre then override. phantom_from_options builds on that scan, picks the
 * blobs and refuses a sinogram too large for memory, so it has to run before the sinogram is
 * computed. Bad option values are reported as usage_error, lack of memory as runtime_error.
 */
#include "phantom_options.h"

#include "common/available_memory.h"
#include "demo_phantom.h"

#include <cstdio>
#include <stdexcept>

namespace rayfold::cli {

const std::set<std::string>& scan_option_names() {
    static const std::set<std::string> names = {"type", "angles", "np", "na", "ns", "plri", "azii", "speci", "bin-center"};
    return names;
}

// Built once from the scan names plus three more. Callers get a reference to the shared set, so a
// command that adds its own names copies it first.
const std::set<std::string>& phantom_option_names() {
    static const std::set<std::string> names = [] {
        std::set<std::string> all = scan_option_names();
        all.insert({"nb", "blob", "units"});
        return all;
    }();
    return names;
}

scan scan_from_options(const options& o, int nb) {
    const int type = o.whole("type", 1, 1);
    angle_request request;
    // A count left at 0 means the option was not given, which leaves the choice to demo_scan; 0
    // lies below the accepted minimum of 1.
    request.per_family = o.whole("angles", 0, 1);
    request.np = o.whole("np", 0, 1);
    request.na = o.whole("na", 0, 1);
    request.ns = o.whole("ns", 0, 1);
    scan s;
    try {
        s = demo_scan(type, nb, request);
    } catch (const std::invalid_argument& e) {
        throw usage_error(std::string("--type: ") + e.what());
    }
    s.plri = o.number("plri", 0);
    s.azii = o.number("azii", 0);
    s.speci = o.number("speci", 0);
    // Falls back to the centre demo_scan has just set, so it must be read after that call.
    s.bin_center = o.number("bin-center", s.bin_center);
    return s;
}

namespace {

// The sinogram is made in double, then copied into the module's input array:
// at most 16 bytes a value, refused before either exists.
void require_phantom_memory(const scan& s) {
    const double values = double(s.nb) * double(s.ns) * double(s.na) * double(s.np);
    // 16 bytes is one double in the vector plus one in the array. For nb 256 and 100 angles in
    // each family, 2.56e8 values need 4.096e9 bytes, shown as 3.81 GiB.
    const double needed = 16.0 * values, available = available_memory_bytes(), gib = 1024.0 * 1024.0 * 1024.0;
    if (needed <= available) return;
    char text[200];
    std::snprintf(text, sizeof text, "these options need %.3g GiB for the phantom's sinogram of nb*ns*na*np = %.3g "
                  "values, more than the %.3g GiB of memory available now", needed / gib, values, available / gib);
    throw std::runtime_error(text);
}

}  // namespace

phantom_case phantom_from_options(const options& o) {
    phantom_case p;
    const int nb = o.whole("nb", 32, 2);
    p.geometry = scan_from_options(o, nb);
    p.blobs = demo_blobs(axes_for_type(p.geometry.type, nb));
    // One --blob is enough to drop the demo blobs; the given ones replace them and are not added
    // to them.
    if (o.has("blob")) p.blobs.clear();
    for (const std::string& text : o.all("blob")) {
        const std::vector<double> v = number_list(text, "--blob");
        // The size is tested first, so v[4] exists when it is read. Written as !(v[4] > 0), the
        // test refuses NaN as well as zero and negative widths.
        if (v.size() != 6 || !(v[4] > 0))
            throw usage_error("--blob takes y3,x3,y2,y1,sigma,amplitude with sigma > 0, not '" + text + "'");
        p.blobs.push_back({{v[0], v[1], v[2], v[3]}, v[4], v[5]});
    }
    const std::string units = o.text("units", "peak");
    if (units != "peak" && units != "physical") throw usage_error("--units must be peak or physical, not '" + units + "'");
    p.units = units == "physical" ? blob_units::physical : blob_units::projection_peak;
    require_phantom_memory(p.geometry);
    return p;
}

// The order of the pushes is the modules' argument order: sinogram at 0, then np, na, ns, plri,
// azii, speci, nb at 7, bin_center at 8 and type at 9. Code that picks inputs by index depends on
// it.
std::vector<embedded::array_ptr> module_inputs(const std::vector<double>& sino, const scan& s, mxClassID sino_class) {
    std::vector<embedded::array_ptr> in;
    in.push_back(embedded::make_numeric(sino_class, {sino.size(), 1}));
    for (size_t i = 0; i < sino.size(); ++i) {
        if (sino_class == mxSINGLE_CLASS) embedded::data<float>(in[0].get())[i] = float(sino[i]);
        else embedded::data<double>(in[0].get())[i] = sino[i];
    }
    for (double v : {double(s.np), double(s.na), double(s.ns), s.plri, s.azii, s.speci, double(s.nb), s.bin_center,
                     double(s.type)})
        in.push_back(embedded::make_double(v));
    return in;
}

}  // namespace rayfold::cli
