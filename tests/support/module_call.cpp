/*
 * Builds a module's ten input arrays from plain numbers, runs the module on them and turns the
 * image it returns into vectors a test can compare. Modules are loaded on first use and shared by
 * later calls in the process. Sinograms come from a seeded generator, so a repeated call gives the
 * same data.
 */
#include "module_call.h"

#include <map>
#include <memory>
#include <random>

namespace testing_support {

std::string module_file(const std::string& name) { return std::string(RAYFOLD_EMBEDDED_DIR) + "/" + name + embedded::module_suffix; }

const embedded::module& load(const std::string& name) {
    static std::map<std::string, std::unique_ptr<embedded::module>> loaded;
    // The lookup inserts a null entry for a new name; if loading throws, it stays null and the
    // next call tries again.
    auto& m = loaded[name];
    if (!m) m = std::make_unique<embedded::module>(module_file(name));
    return *m;
}

namespace {

embedded::array_ptr make_column(const std::vector<double>& v, mxClassID id) {
    auto a = embedded::make_numeric(id, {v.size(), 1});
    for (size_t i = 0; i < v.size(); ++i) {
        if (id == mxSINGLE_CLASS) embedded::data<float>(a.get())[i] = float(v[i]);
        else if (id == mxDOUBLE_CLASS) embedded::data<double>(a.get())[i] = v[i];
        else if (id == mxINT32_CLASS) embedded::data<int32_t>(a.get())[i] = int32_t(v[i]);
        else if (id == mxUINT8_CLASS) embedded::data<uint8_t>(a.get())[i] = uint8_t(v[i]);
        else if (id == mxINT16_CLASS) embedded::data<int16_t>(a.get())[i] = int16_t(v[i]);
    }
    return a;
}

}  // namespace

std::vector<embedded::array_ptr> make_inputs(const std::vector<double>& sino, const scalars& s,
                                             mxClassID sino_class, mxClassID scalar_class) {
    std::vector<embedded::array_ptr> in;
    in.push_back(make_column(sino, sino_class));
    // Modules take inputs by position, so this order is fixed: sino is input 1, type input 10.
    for (double v : {s.np, s.na, s.ns, s.plri, s.azii, s.speci, s.nb, s.bin_center, s.type})
        in.push_back(make_column({v}, scalar_class));
    return in;
}

embedded::call_result call(const std::string& name, const std::vector<embedded::array_ptr>& inputs, int nlhs) {
    // These pointers are borrowed; `inputs` keeps ownership and must outlive the call.
    const std::vector<const mxArray*> raw = embedded::pointers(inputs);
    return load(name).call(nlhs, raw);
}

mxClassID module_class(const std::string& name) {
    // The name must be in the module table, as the lookup's result is used unchecked.
    return embedded::find_module(name)->data_class;
}

std::vector<double> values(const mxArray* a) {
    std::vector<double> v(mxGetNumberOfElements(a));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = mxGetClassID(a) == mxSINGLE_CLASS ? double(embedded::data<float>(a)[i]) : embedded::data<double>(a)[i];
    return v;
}

std::vector<uint64_t> bits(const mxArray* a) {
    std::vector<uint64_t> b(mxGetNumberOfElements(a));
    for (size_t i = 0; i < b.size(); ++i) {
        if (mxGetClassID(a) == mxSINGLE_CLASS) {
            uint32_t u;
            std::memcpy(&u, embedded::data<float>(a) + i, 4);
            // Zero-extended, so 1.0f gives 0x3f800000; unlike ==, comparing bits tells 0.0 from
            // -0.0 and matches identical NaNs.
            b[i] = u;
        } else {
            std::memcpy(&b[i], embedded::data<double>(a) + i, 8);
        }
    }
    return b;
}

std::vector<double> test_sinogram(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = float(dist(gen));  // representable in both widths
    return v;
}

}  // namespace testing_support
