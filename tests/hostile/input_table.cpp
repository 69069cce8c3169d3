/*
 * Parses the text tables of gateway calls and builds the host arrays that each row asks for.
 * table_fields splits the lines, read_table turns them into rows through parse_value, and
 * build_call makes two argument lists from a row: the inputs as written and a canonical list with
 * the same numbers as plain elements of the module's class. A "scalars" row becomes nine rows, and
 * its varied field records which input each one changes, so that expected_outcome can fill in the
 * placeholders. parse_value, make_kind, scalar_elements and table_fields know nothing of the ten
 * inputs and serve other tables as well.
 */
#include "input_table.h"

#include "common/narrowing.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace hostile {
namespace {

const char* const names[10] = {"sino", "np", "na", "ns", "plri", "azii", "speci", "nb", "bin_center", "type"};
// In the order of the names; the 0 for sino is never read. The counts np, na, ns and nb give
// 2*2*3*6 = 72, the sino length build_call falls back to.
const double base[10] = {0, 2, 2, 3, 1, 2, 3, 6, 3, 1};

const std::map<std::string, mxClassID> numeric_classes = {
    {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"int8", mxINT8_CLASS},
    {"uint8", mxUINT8_CLASS},   {"int16", mxINT16_CLASS},   {"uint16", mxUINT16_CLASS},
    {"int32", mxINT32_CLASS},   {"uint32", mxUINT32_CLASS}, {"int64", mxINT64_CLASS},
    {"uint64", mxUINT64_CLASS}, {"logical", mxLOGICAL_CLASS}, {"char", mxCHAR_CLASS}};

// NaN, Inf, -Inf, decimals and products of m and a^b, as in the table.
double parse_number(const std::string& text) {
    // A sign belongs to the base of a power, so "-2^2" is (-2)^2 = 4, while "3*2^10" is 3072.
    // std::stod throws on a factor that does not start with a number.
    double value = 1;
    std::stringstream factors(text);
    for (std::string f; std::getline(factors, f, '*');) {
        const size_t caret = f.find('^');
        value *= caret == std::string::npos ? std::stod(f)
                                            : std::pow(std::stod(f.substr(0, caret)), std::stod(f.substr(caret + 1)));
    }
    return value;
}

int position_of(const std::string& name) {
    for (int k = 0; k < 10; ++k)
        if (name == names[k]) return k;
    throw std::runtime_error("unknown input in the table: " + name);
}

// Stores x as the class of a stores it: integers round and saturate as the
// host's conversions do, NaN becoming 0.
void set_element(mxArray* a, size_t i, double x) {
    // NaN needs its own test because fmax and fmin drop a NaN operand, which would turn it into
    // the lower bound.
    auto integer = [x](double lo, double hi) {
        if (std::isnan(x)) return 0.0;
        return std::fmin(std::fmax(std::round(x), lo), hi);
    };
    void* d = mxGetData(a);
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: static_cast<double*>(d)[i] = x; break;
    case mxSINGLE_CLASS: static_cast<float*>(d)[i] = rayfold::fl(x); break;
    case mxINT8_CLASS: static_cast<int8_t*>(d)[i] = int8_t(integer(-128, 127)); break;
    case mxUINT8_CLASS: static_cast<uint8_t*>(d)[i] = uint8_t(integer(0, 255)); break;
    // Not rounded like the integers: 0.2 becomes true, and so does NaN, which compares unequal to
    // 0.
    case mxLOGICAL_CLASS: static_cast<uint8_t*>(d)[i] = x != 0; break;
    case mxINT16_CLASS: static_cast<int16_t*>(d)[i] = int16_t(integer(-32768, 32767)); break;
    case mxUINT16_CLASS: case mxCHAR_CLASS: static_cast<uint16_t*>(d)[i] = uint16_t(integer(0, 65535)); break;
    case mxINT32_CLASS: static_cast<int32_t*>(d)[i] = int32_t(integer(-2147483648.0, 2147483647.0)); break;
    case mxUINT32_CLASS: static_cast<uint32_t*>(d)[i] = uint32_t(integer(0, 4294967295.0)); break;
    // The upper bound is the largest double below 2^63. 2^63 - 1 would round up to 2^63, which
    // int64_t cannot hold, making the cast undefined. The uint64 bound works the same way.
    case mxINT64_CLASS: static_cast<int64_t*>(d)[i] = int64_t(integer(-0x1p63, 0x1p63 - 1024)); break;
    case mxUINT64_CLASS: static_cast<uint64_t*>(d)[i] = uint64_t(integer(0, 0x1p64 - 2048)); break;
    default: throw std::runtime_error("set_element: not a numeric class");
    }
}

// The dimensions must have room for all of v, since nothing here checks it.
embedded::array_ptr filled(mxClassID id, const std::vector<size_t>& dims, const std::vector<double>& v,
                           bool complex = false) {
    auto a = embedded::make_numeric(id, dims, complex);
    for (size_t i = 0; i < v.size(); ++i) set_element(a.get(), i, v[i]);
    return a;
}

}  // namespace

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "5" gives only a number, "uint8" only a kind and "uint8:5" both. NaN and Inf start with a letter
// but are numbers; -Inf needs no exception because of its sign. Without a number, has_number stays
// unset and the callers use the base value.
input_value parse_value(const std::string& text) {
    input_value v;
    const size_t colon = text.find(':');
    const std::string head = text.substr(0, colon);
    const bool word = !head.empty() && std::isalpha(static_cast<unsigned char>(head[0])) && head != "NaN" &&
                      head != "Inf";
    if (word) v.kind = head;
    if (colon != std::string::npos || !word) {
        v.has_number = true;
        v.number = parse_number(word ? text.substr(colon + 1) : text);
    }
    return v;
}

// A class name as the kind overrides `own`; the shape kinds keep it. The values are dropped for
// cell, struct, function_handle, sparse and empty. An odd count cannot fill two rows, so matrix
// and cube then become 1 x n and 1 x 1 x n.
embedded::array_ptr make_kind(const std::string& kind, const std::vector<double>& values, mxClassID own) {
    const size_t n = values.size();
    const bool even = n % 2 == 0;
    if (kind.empty()) return filled(own, {n, 1}, values);
    if (auto c = numeric_classes.find(kind); c != numeric_classes.end()) return filled(c->second, {n, 1}, values);
    if (kind == "cell") return embedded::make_other(mxCELL_CLASS);
    if (kind == "struct") return embedded::make_other(mxSTRUCT_CLASS);
    if (kind == "function_handle") return embedded::make_other(mxFUNCTION_CLASS);
    if (kind == "complex") return filled(own, {n, 1}, values, true);
    if (kind == "sparse") return embedded::make_sparse(n, 1);
    if (kind == "empty") return embedded::make_numeric(own, {0, 0});
    if (kind == "row") return filled(own, {1, n}, values);
    if (kind == "column") return filled(own, {n, 1}, values);
    if (kind == "matrix") return filled(own, even ? std::vector<size_t>{2, n / 2} : std::vector<size_t>{1, n}, values);
    if (kind == "cube")
        return filled(own, even ? std::vector<size_t>{2, 1, n / 2} : std::vector<size_t>{1, 1, n}, values);
    throw std::runtime_error("unknown kind in the table: " + kind);
}

// The first element is x and the others differ from it, so a result shows which element was read.
// A matrix gets four values because make_kind would shape two as 2 x 1, a mere column.
std::vector<double> scalar_elements(const std::string& kind, double x) {
    if (kind == "row" || kind == "column" || kind == "cube") return {x, x + 7};
    if (kind == "matrix") return {x, x + 1, x + 7, x + 8};
    return {x};
}

std::vector<std::vector<std::string>> table_fields(const std::string& path, size_t count) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string f; std::getline(parts, f, '|');) fields.push_back(trim(f));
        // std::getline yields no field after a "|" that ends the line, so such a row comes out one
        // field short and is refused here.
        if (fields.size() != count) throw std::runtime_error("a row needs " + std::to_string(count) + " fields: " + line);
        rows.push_back(fields);
    }
    return rows;
}

std::vector<table_row> read_table(const std::string& path) {
    std::vector<table_row> rows;
    for (const std::vector<std::string>& fields : table_fields(path, 3)) {
        table_row row{fields[0], {}, 0, fields[1], fields[2] == "=" ? fields[1] : fields[2]};
        std::stringstream words(fields[0]);
        bool scalars = false;
        input_value scalar_value;
        for (std::string w; words >> w;) {
            const size_t eq = w.find('=');
            if (w.substr(0, eq) == "scalars") {
                scalars = true;
                scalar_value = parse_value(w.substr(eq + 1));
            } else {
                row.set.emplace_back(position_of(w.substr(0, eq)), parse_value(w.substr(eq + 1)));
            }
        }
        if (!scalars) {
            rows.push_back(row);
            continue;
        }
        // Starts at 1 because sino is no scalar. The value is appended last, so in build_call it
        // overrides the row's own setting of that input. For np, k = 1 and varied = 2, its 1-based
        // position; 0 marks a row that was not expanded.
        for (int k = 1; k < 10; ++k) {
            table_row one = row;
            one.text += " (" + std::string(names[k]) + ")";
            one.set.emplace_back(k, scalar_value);
            one.varied = k + 1;
            rows.push_back(one);
        }
    }
    return rows;
}

std::string expected_outcome(const table_row& row, bool lut) {
    std::string text = lut ? row.lut : row.direct;
    if (row.varied == 0) return text;
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{k}", std::to_string(row.varied)},
                                     {"{name}", names[row.varied - 1]}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

built_call build_call(const table_row& row, mxClassID own) {
    input_value given[10];
    for (const auto& [k, v] : row.set) given[k] = v;
    double number[10];
    for (int k = 1; k < 10; ++k) number[k] = given[k].has_number ? given[k].number : base[k];

    // Uses the numbers as the table gives them, before any class conversion: np=uint8:300 counts
    // as 300 here, though the array will hold 255.
    const double product = number[1] * number[2] * number[3] * number[7];
    // With np=4 the product is 4*2*3*6 = 144 and sino gets that length. Negative, fractional, NaN
    // or huge products fail a comparison and leave 72 elements, which also keeps them out of the
    // cast to size_t, undefined for values it cannot hold.
    const bool whole = product >= 0 && product <= 100000 && product == std::floor(product);
    std::vector<double> sino(whole ? size_t(product) : 72);
    for (size_t i = 0; i < sino.size(); ++i) sino[i] = double((i * 3) % 5);

    built_call call;
    call.inputs.push_back(make_kind(given[0].kind, sino, own));
    call.canonical.push_back(make_kind("", sino, own));
    for (int k = 1; k < 10; ++k) {
        call.inputs.push_back(make_kind(given[k].kind, scalar_elements(given[k].kind, number[k]), own));
        call.canonical.push_back(make_kind("", {number[k]}, own));
    }
    return call;
}

}  // namespace hostile
