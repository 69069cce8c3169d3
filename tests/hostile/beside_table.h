// The rows of beside_matrix.txt and the calls each one describes for the
// functions beside the four modules, built as embedded-host arrays. The
// file's header explains the row syntax.
#pragma once

#include "embedded_host.h"
#include "input_table.h"

#include <string>
#include <vector>

namespace hostile {

// A function's inputs, their base values and which of them a row's
// "scalars=" and "options=" stand for (0-based positions).
struct beside_function {
    std::string name;
    std::vector<std::string> inputs;
    std::vector<double> base;  // input 1: its element count; a text input: unused
    std::vector<int> scalars, options;
    int text = -1;             // an input whose base value is the text "Hann"
    int initial = -1;          // an input whose base value is empty
};

const std::vector<beside_function>& beside_functions();

// One row for one function, a scalars or options row expanded, {k} and
// {name} filled in.
struct beside_row {
    std::string text;
    std::vector<std::pair<int, input_value>> set;  // 0-based input position, value
    int inputs, outputs;
    std::string outcome;
};

// Every row of the file that applies to f.
std::vector<beside_row> read_beside_table(const std::string& path, const beside_function& f);

// The call a row makes of f, and the canonical one: every input a double
// (data single where the row makes it single), a text its text.
std::vector<embedded::array_ptr> beside_call(const beside_function& f, const beside_row& row, bool canonical);

}  // namespace hostile
