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
