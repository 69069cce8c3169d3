// The four backprojector modules as their callers in this tree (the
// command line, the tests, the benchmark) know them: the name of the module
// file, the class its data and image are in, the binding of its entry, and
// the shape of the image it returns.
#pragma once

#include <mex.h>

#include <string>
#include <vector>

namespace embedded {

enum class binding { lower, upper };  // arguments by value, zero-ended texts / all by reference
enum class image_shape {
    array,   // D dimensions, each nb long
    column,  // one column of nb^D elements
};

struct module_facts {
    const char* name;
    mxClassID data_class;
    binding entry;
    image_shape image;
};

inline constexpr module_facts module_table[] = {
    {"rayfold_lut32", mxSINGLE_CLASS, binding::lower, image_shape::array},
    {"rayfold_direct64", mxDOUBLE_CLASS, binding::upper, image_shape::column},
    {"rayfold_direct64_legacy", mxDOUBLE_CLASS, binding::upper, image_shape::column},
    {"rayfold_direct32", mxSINGLE_CLASS, binding::upper, image_shape::column},
};

// The facts of the named module, or null when there is no such module.
inline const module_facts* find_module(const std::string& name) {
    for (const module_facts& m : module_table)
        if (name == m.name) return &m;
    return nullptr;
}

// The names of the modules whose entry has the given binding, or of all.
inline std::vector<std::string> module_names() {
    std::vector<std::string> names;
    for (const module_facts& m : module_table) names.push_back(m.name);
    return names;
}
inline std::vector<std::string> module_names(binding entry) {
    std::vector<std::string> names;
    for (const module_facts& m : module_table)
        if (m.entry == entry) names.push_back(m.name);
    return names;
}

}  // namespace embedded
