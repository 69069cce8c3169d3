#include "phantom_options.h"

#include "demo_phantom.h"

namespace rayfold::cli {

const std::set<std::string>& phantom_option_names() {
    static const std::set<std::string> names = {"type", "nb",   "angles", "np",         "na",  "ns",
                                                "plri", "azii", "speci",  "bin-center", "blob", "units"};
    return names;
}

phantom_case phantom_from_options(const options& o) {
    phantom_case p;
    const int type = o.whole("type", 1, 1), nb = o.whole("nb", 32, 2);
    angle_request request;
    request.per_family = o.whole("angles", 0, 1);
    request.np = o.whole("np", 0, 1);
    request.na = o.whole("na", 0, 1);
    request.ns = o.whole("ns", 0, 1);
    try {
        p.geometry = demo_scan(type, nb, request);
        p.blobs = demo_blobs(axes_for_type(type, nb));
    } catch (const std::invalid_argument& e) {
        throw usage_error(std::string("--type: ") + e.what());
    }
    scan& s = p.geometry;
    s.plri = o.number("plri", 0);
    s.azii = o.number("azii", 0);
    s.speci = o.number("speci", 0);
    s.bin_center = o.number("bin-center", s.bin_center);
    if (o.has("blob")) p.blobs.clear();
    for (const std::string& text : o.all("blob")) {
        const std::vector<double> v = number_list(text, "--blob");
        if (v.size() != 6 || !(v[4] > 0))
            throw usage_error("--blob takes y3,x3,y2,y1,sigma,amplitude with sigma > 0, not '" + text + "'");
        p.blobs.push_back({{v[0], v[1], v[2], v[3]}, v[4], v[5]});
    }
    const std::string units = o.text("units", "peak");
    if (units != "peak" && units != "physical") throw usage_error("--units must be peak or physical, not '" + units + "'");
    p.units = units == "physical" ? blob_units::physical : blob_units::projection_peak;
    return p;
}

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

std::vector<const mxArray*> raw(const std::vector<embedded::array_ptr>& arrays) {
    std::vector<const mxArray*> r;
    for (const auto& a : arrays) r.push_back(a.get());
    return r;
}

}  // namespace rayfold::cli
