// The rows of input_matrix.txt and the ten inputs each one describes, built
// as embedded-host arrays. The file's header explains the row syntax.
#pragma once

#include "embedded_host.h"

#include <string>
#include <utility>
#include <vector>

namespace hostile {

struct input_value {
    std::string kind;         // a class or shape word; empty: the module's class
    bool has_number = false;  // kind:number or a bare number
    double number = 0;
};

struct table_row {
    std::string text;                           // the inputs field, for messages
    std::vector<std::pair<int, input_value>> set;  // 0-based input position, value
    int varied = 0;                             // 1-based input a scalars row varies, else 0
    std::string lut, direct;                    // expected outcomes ("=" resolved)
};

// The pieces of a row, for this table and the one beside it: a field
// without its blanks, a value (kind, kind:number or number), the array a
// kind names holding `values` (a scalar input: its number and the numbers
// after it; data: all of its values), and a scalar input's elements (its
// number alone, or for an array kind the number followed by others, of
// which the module must take only the first).
std::string trim(const std::string& s);
input_value parse_value(const std::string& text);
embedded::array_ptr make_kind(const std::string& kind, const std::vector<double>& values, mxClassID own);
std::vector<double> scalar_elements(const std::string& kind, double x);

// The fields of every row of a table (lines neither blank nor comments),
// each without its blanks; every row must have `count` of them.
std::vector<std::vector<std::string>> table_fields(const std::string& path, size_t count);

// Every row of the file, each scalars row expanded into nine.
std::vector<table_row> read_table(const std::string& path);

// The outcome a row expects from a module, {k} and {name} filled in.
std::string expected_outcome(const table_row& row, bool lut);

struct built_call {
    std::vector<embedded::array_ptr> inputs;     // as the row gives them
    std::vector<embedded::array_ptr> canonical;  // 1x1 scalars and a column sino, all in the module's class
};

built_call build_call(const table_row& row, mxClassID module_class);

}  // namespace hostile
