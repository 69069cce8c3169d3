/*
 * Lists the functions whose calls the rows describe, reads the rows that apply to one of them, and
 * builds the arrays of each row's call. read_beside_table finds the function's outcome column,
 * parses the settings and expands a group into one row per position; beside_call then lays those
 * settings over the base values. Positions are 0-based and index the names and the base values
 * alike, so both lists need the same order and length. The reader must be given an element of the
 * static list itself, not a copy, because its place there selects the column.
 */
#include "beside_table.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace hostile {
namespace {

const std::vector<std::string> nine = {"np", "na", "ns", "plri", "azii", "speci", "nb", "bin_center", "type"};
// In the order of the names above. The data lengths below follow from these values: nb^3 = 4^3 =
// 64 for the 3D image of type 14, and nb*ns*na*np = 4*3*2*2 = 48 for sino.
const std::vector<double> nine_base = {2, 2, 3, 1, 2, 3, 4, 2, 14};

std::vector<std::string> with_nine(std::string data, std::vector<std::string> more = {}) {
    std::vector<std::string> names = {std::move(data)};
    names.insert(names.end(), nine.begin(), nine.end());
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

std::vector<double> base_with_nine(double data, std::vector<double> more = {}) {
    std::vector<double> base = {data};
    base.insert(base.end(), nine_base.begin(), nine_base.end());
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

int position_in(const beside_function& f, const std::string& name) {
    if (name == "data") return 0;
    for (size_t k = 0; k < f.inputs.size(); ++k)
        if (f.inputs[k] == name) return int(k);
    return -1;
}

std::string filled_in(std::string text, int position, const beside_function& f) {
    if (position < 0) return text;
    // The search starts over after each replacement, so it ends only because neither value
    // contains its own key. Position 1 turns {k} into 2.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{k}", std::to_string(position + 1)},
                                     {"{name}", f.inputs[size_t(position)]}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

}  // namespace

const std::vector<beside_function>& beside_functions() {
    static const std::vector<beside_function> functions = {
        {"rayfold_filter", {"sino", "nb", "type", "filter", "frequency_scaling"}, {24, 8, 5, 0, 1}, {1, 2}, {}, 3},
        {"rayfold_project", with_nine("image"), base_with_nine(64), {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
        {"rayfold_iterate",
         with_nine("sino", {"method", "iterations", "tolerance", "nonnegative", "initial", "verbose"}),
         base_with_nine(48, {2, 3, 0, 0, 0, 0}), {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 15}, -1, 14},
    };
    return functions;
}

std::vector<beside_row> read_beside_table(const std::string& path, const beside_function& f) {
    const std::vector<beside_function>& all = beside_functions();
    const size_t column = size_t(&f - all.data());
    std::vector<beside_row> rows;
    for (const std::vector<std::string>& fields : table_fields(path, all.size() + 1)) {
        // A "=" takes the outcome of the nearest column to its left that has one of its own. The
        // "-" test comes afterwards, so a "=" that leads to a "-" drops the row too.
        size_t own = column + 1;
        while (fields[own] == "=") --own;
        if (fields[own] == "-") continue;
        beside_row row{fields[0], {}, int(f.inputs.size()), 1, fields[own]};
        const std::vector<int>* group = nullptr;
        input_value group_value;
        std::stringstream words(fields[0]);
        for (std::string w; words >> w;) {
            const size_t eq = w.find('=');
            const std::string name = w.substr(0, eq), value = w.substr(eq + 1);
            if (name == "inputs") row.inputs = std::stoi(value);
            else if (name == "outputs") row.outputs = std::stoi(value);
            else if (name == "scalars" || name == "options") {
                group = name == "scalars" ? &f.scalars : &f.options;
                group_value = parse_value(value);
            } else {
                const int k = position_in(f, name);
                if (k < 0) throw std::runtime_error(f.name + " has no input " + name + ": " + fields[0]);
                row.set.emplace_back(k, parse_value(value));
            }
        }
        if (!group) {
            rows.push_back(row);
            continue;
        }
        // The group's value goes in after the row's own settings, and beside_call lets the last
        // setting of a position win. An empty group, such as the options of rayfold_project,
        // yields no rows at all.
        for (int k : *group) {
            beside_row one = row;
            one.text += " (" + f.inputs[size_t(k)] + ")";
            one.set.emplace_back(k, group_value);
            one.outcome = filled_in(row.outcome, k, f);
            rows.push_back(one);
        }
    }
    return rows;
}

std::vector<embedded::array_ptr> beside_call(const beside_function& f, const beside_row& row, bool canonical) {
    std::vector<input_value> given(f.inputs.size());
    for (const auto& [k, v] : row.set) given[size_t(k)] = v;
    const bool single_data = given[0].kind == "single";
    // The data keep their base length whatever number the row gives them; only their kind can
    // change.
    std::vector<double> data(size_t(f.base[0]));
    for (size_t i = 0; i < data.size(); ++i) data[i] = double((i * 3) % 5);

    std::vector<embedded::array_ptr> call;
    for (size_t k = 0; k < f.inputs.size(); ++k) {
        const input_value& v = given[k];
        const std::string kind = canonical ? "" : v.kind;
        const double number = v.has_number ? v.number : f.base[k];
        if (k == 0) call.push_back(make_kind(kind, data, single_data ? mxSINGLE_CLASS : mxDOUBLE_CLASS));
        else if (int(k) == f.text && v.kind.empty()) call.push_back(embedded::make_string("Hann"));
        else if (int(k) == f.initial && v.kind.empty()) call.push_back(embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}));
        else call.push_back(make_kind(kind, scalar_elements(kind, number), mxDOUBLE_CLASS));
    }
    if (canonical) return call;
    // The resize can only shorten the call; growing it here would add null pointers instead of
    // arrays.
    call.resize(std::min(call.size(), size_t(row.inputs)));
    while (call.size() < size_t(row.inputs)) call.push_back(embedded::make_double(1));
    return call;
}

}  // namespace hostile
