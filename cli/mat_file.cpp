/*
 * Moves numeric variables between MAT files and host arrays by way of matio. Reading checks the
 * file's sizes, opens it, judges a variable by its header, and only then loads the data and copies
 * it into a host array; the module's inputs are also checked against each other once they are all
 * read. Writing settles the format first, then lends the arrays' own data to matio and writes to a
 * temporary path supplied by write_atomically. One table ties host classes to MAT classes and
 * storage types for both directions. Unsuitable input raises input_error, a failed write
 * runtime_error.
 */
#include "mat_file.h"

#include "atomic_file.h"
#include "common/available_memory.h"
#include "mat_v5_check.h"
#include "common/inputs.h"

#include <matio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace rayfold::cli {
namespace {

struct numeric_class {
    mxClassID host;
    matio_classes mat;
    matio_types type;
    const char* name;
};

// Both lookups search this table. A MAT class without a row counts as not numeric and is refused
// on reading.
const numeric_class numeric_classes[] = {
    {mxDOUBLE_CLASS, MAT_C_DOUBLE, MAT_T_DOUBLE, "double"}, {mxSINGLE_CLASS, MAT_C_SINGLE, MAT_T_SINGLE, "single"},
    {mxINT8_CLASS, MAT_C_INT8, MAT_T_INT8, "int8"},         {mxUINT8_CLASS, MAT_C_UINT8, MAT_T_UINT8, "uint8"},
    {mxINT16_CLASS, MAT_C_INT16, MAT_T_INT16, "int16"},     {mxUINT16_CLASS, MAT_C_UINT16, MAT_T_UINT16, "uint16"},
    {mxINT32_CLASS, MAT_C_INT32, MAT_T_INT32, "int32"},     {mxUINT32_CLASS, MAT_C_UINT32, MAT_T_UINT32, "uint32"},
    {mxINT64_CLASS, MAT_C_INT64, MAT_T_INT64, "int64"},     {mxUINT64_CLASS, MAT_C_UINT64, MAT_T_UINT64, "uint64"},
};

// Looks at the class alone; a logical variable has a numeric class as well, so callers that must
// tell them apart test isLogical first.
const numeric_class* by_mat_class(matio_classes c) {
    for (const auto& n : numeric_classes)
        if (n.mat == c) return &n;
    return nullptr;
}

const numeric_class* by_host_class(mxClassID c) {
    for (const auto& n : numeric_classes)
        if (n.host == c) return &n;
    return nullptr;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open needs no guard here.
struct mat_closer {
    void operator()(mat_t* m) const { Mat_Close(m); }
};
struct var_freer {
    void operator()(matvar_t* v) const { Mat_VarFree(v); }
};
using mat_ptr = std::unique_ptr<mat_t, mat_closer>;
using var_ptr = std::unique_ptr<matvar_t, var_freer>;

std::string shape_of(const matvar_t* v) {
    std::string text;
    for (int k = 0; k < v->rank; ++k) text += (k ? "x" : "") + std::to_string(v->dims[k]);
    return text;
}

std::string class_of(const matvar_t* v) {
    // Must precede the table lookup, which would name a logical variable after the integer class
    // it is stored in.
    if (v->isLogical) return "logical";
    if (const numeric_class* n = by_mat_class(v->class_type)) return n->name;
    switch (v->class_type) {
    case MAT_C_CHAR: return "char";
    case MAT_C_CELL: return "cell";
    case MAT_C_STRUCT: return "struct";
    case MAT_C_SPARSE: return "sparse";
    case MAT_C_FUNCTION: return "function handle";
    default: return "object";
    }
}

// Counted in double because the dimensions come from the file: a product of huge ones would wrap
// around in size_t and pass for a small array.
double element_count(const matvar_t* v) {
    double count = 1;
    for (int k = 0; k < v->rank; ++k) count *= double(v->dims[k]);
    return count;
}

void require_class_and_shape(const matvar_t* v, const std::string& where, bool scalar) {
    // Logical variables get a null row here and so are refused together with char, cell and the
    // other non-numeric classes.
    const numeric_class* n = v->isLogical ? nullptr : by_mat_class(v->class_type);
    const std::string found = shape_of(v) + " " + class_of(v);
    // Complex data must stop here: matio keeps it as separate real and imaginary buffers, which
    // the flat copy in to_array could not read.
    if (!n || v->isComplex)
        throw input_error(where + " is " + (v->isComplex ? "complex " : "") + found + "; expected a real numeric " +
                          (scalar ? "scalar" : "array"));
    // Counts elements rather than dimensions, so 1x1x1 passes as a scalar and an empty 0x0 does
    // not.
    if (scalar && element_count(v) != 1) throw input_error(where + " is " + found + "; expected a scalar (1x1)");
}

// The library's buffer and the host array made from it exist together.
void require_memory_for(const matvar_t* v, const std::string& where) {
    // The table lookup is dereferenced unchecked, so require_class_and_shape must have accepted
    // the variable first.
    const double bytes = element_count(v) * double(Mat_SizeOf(by_mat_class(v->class_type)->type));
    const double available = available_memory_bytes(), gib = 1024.0 * 1024.0 * 1024.0;
    // A 512x512x512 double array is 1 GiB, so it needs 2 GiB available.
    if (2 * bytes <= available) return;
    char text[160];
    std::snprintf(text, sizeof text, " needs %.3g GiB to be read, more than the %.3g GiB of memory available now",
                  2 * bytes / gib, available / gib);
    throw input_error(where + " is " + shape_of(v) + " " + class_of(v) + "; it" + text);
}

// A checked variable as a host array of its stored class.
embedded::array_ptr to_array(const matvar_t* v, const numeric_class& n) {
    std::vector<size_t> dims(v->dims, v->dims + v->rank);
    embedded::array_ptr a = embedded::make_numeric(n.host, dims);
    const size_t bytes = mxGetNumberOfElements(a.get()) * size_t(Mat_SizeOf(n.type));
    // An empty variable may have a null data pointer, which memcpy must not be given even for zero
    // bytes. Both sides store the first dimension fastest, so one flat copy keeps the layout.
    if (bytes) std::memcpy(mxGetData(a.get()), v->data, bytes);
    return a;
}

// The variable's class, shape and size are checked from its header, before
// its data is read into memory.
embedded::array_ptr read_variable(mat_t* mat, const std::string& path, const std::string& name, bool scalar,
                                  const std::string& what) {
    const std::string where = "variable '" + name + "' in " + path;
    // Fetches the header without the data, so a refusal for class, shape or size costs no large
    // allocation.
    var_ptr info(Mat_VarReadInfo(mat, name.c_str()));
    if (!info) throw input_error(where + " is missing; expected " + (scalar ? "a real numeric scalar" : what));
    require_class_and_shape(info.get(), where, scalar);
    require_memory_for(info.get(), where);
    var_ptr v(Mat_VarRead(mat, name.c_str()));
    if (!v) throw input_error(where + " could not be read");
    // Checked again on what was really loaded, since the copy below relies on this variable's
    // class and not on the header's.
    require_class_and_shape(v.get(), where, scalar);
    if (element_count(v.get()) && !v->data) throw input_error(where + " could not be read");
    return to_array(v.get(), *by_mat_class(v->class_type));
}

// Where np, na, ns and nb are whole numbers their product must be sino's element count.
void check_sinogram_size(const std::vector<embedded::array_ptr>& in, const std::string& path) {
    // For example np = na = ns = 8 and nb = 32 call for 8*8*8*32 = 16384 elements in sino.
    double product = 1;
    for (int k : {in_np, in_na, in_ns, in_nb}) {
        const double v = mxGetScalar(in[size_t(k)].get());
        // A NaN differs from its own floor, so it leaves here as well.
        if (v != std::floor(v) || v < 1) return;  // the module judges other values
        product *= v;
    }
    const double count = double(mxGetNumberOfElements(in[in_sino].get()));
    if (count != product)
        throw input_error("variable 'sino' in " + path + " has " + count_text(count) +
                          " elements; expected np*na*ns*nb = " + count_text(product));
}

matvar_t* make_matvar(const std::string& name, const mxArray* a) {
    const numeric_class* n = by_host_class(mxGetClassID(a));
    if (!n) throw std::runtime_error("variable '" + name + "' has a class MAT files here do not take");
    const size_t rank = mxGetNumberOfDimensions(a);
    std::vector<size_t> dims(mxGetDimensions(a), mxGetDimensions(a) + rank);
    // The variable borrows the array's data instead of copying it, so the array must outlive it;
    // freeing the variable leaves that data alone.
    return Mat_VarCreate(name.c_str(), n->mat, n->type, int(rank), dims.data(), mxGetData(a), MAT_F_DONT_COPY_DATA);
}

double data_bytes(const mxArray* a) {
    return double(mxGetNumberOfElements(a)) * double(Mat_SizeOf(by_host_class(mxGetClassID(a))->type));
}

mat_ft choose_format(const std::vector<named_array>& variables, mat_format format) {
    if (format == mat_format::v73) return MAT_FT_MAT73;
    // One variable over the limit decides for the whole file: automatic switches to 7.3, while an
    // explicit version 5 ends in the exception from require_v5_room.
    for (const auto& [name, a] : variables) {
        if (data_bytes(a) <= v5_variable_limit) continue;
        if (format == mat_format::automatic) return MAT_FT_MAT73;
        require_v5_room(name, data_bytes(a));
    }
    return MAT_FT_MAT5;
}

// What a file that is no MAT file is, when it is one of Octave's own formats
// (what its save writes without -v7), as a hint to add to the refusal.
std::string octave_format_hint(const std::string& path) {
    // The longest signature below has 19 characters, so 20 bytes are enough.
    char head[20] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // Built with the count read, so a file shorter than the buffer, or one with zero bytes in it,
    // is compared correctly.
    const std::string start(head, n);
    const char* kind = nullptr;
    // rfind with position 0 tests only the start of the text.
    if (start.rfind("# Created by Octave", 0) == 0) kind = "it is in Octave's text format";
    else if (start.rfind("\x89HDF\r\n\x1a\n", 0) == 0) kind = "it is an HDF5 file, as Octave's save -hdf5 writes";
    else if (start.rfind("Octave-1-", 0) == 0) kind = "it is in Octave's binary format";
    if (!kind) return "";
    return std::string(": ") + kind + "; save it in Octave with save('-v7', FILE, ...)";
}

mat_ptr open_for_reading(const std::string& path) {
    // Runs before matio opens the file, so sizes are checked before the library parses them.
    check_v5_sizes(path);
    mat_ptr mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
    if (!mat) throw input_error(std::filesystem::exists(path)
                                    ? path + " is not a MAT file this program reads" + octave_format_hint(path)
                                    : "no file " + path);
    return mat;
}

}  // namespace

std::vector<embedded::array_ptr> read_module_inputs(const std::string& path) {
    const mat_ptr mat = open_for_reading(path);
    std::vector<embedded::array_ptr> in;
    // The arrays are stored in the order of input_names, which lets the in_ constants index the
    // result; all but sino must be scalars.
    for (int k = 0; k < input_count; ++k)
        in.push_back(read_variable(mat.get(), path, input_names[k], k != in_sino, "the sinogram"));
    check_sinogram_size(in, path);
    return in;
}

embedded::array_ptr read_array(const std::string& path, const std::string& name, const std::string& what) {
    // The temporary file handle lives until the end of this full expression, so the file stays
    // open throughout the read.
    return read_variable(open_for_reading(path).get(), path, name, false, what);
}

void write_mat_file(const std::string& path, const std::vector<named_array>& variables, mat_format format) {
    // Chosen before any file is created, so a variable too large for version 5 is refused with
    // nothing written.
    const mat_ft version = choose_format(variables, format);
    write_atomically(path, [&](const std::string& temporary) {
        mat_ptr mat(Mat_CreateVer(temporary.c_str(), nullptr, version));
        if (!mat) throw std::runtime_error("cannot create the MAT file " + path);
        for (const auto& [name, a] : variables) {
            // Freed at the end of each pass, before the file is closed.
            var_ptr v(make_matvar(name, a));
            if (!v || Mat_VarWrite(mat.get(), v.get(), MAT_COMPRESSION_NONE) != 0)
                throw std::runtime_error("cannot write variable '" + name + "' to " + path);
        }
        // Closed by hand because the deleter drops Mat_Close's result, and a failure at this point
        // means an incomplete file. release() keeps the deleter from closing it a second time.
        if (Mat_Close(mat.release()) != 0) throw std::runtime_error("cannot complete " + path);
    });
}

// A size exactly at the limit still passes, in agreement with choose_format.
void require_v5_room(const std::string& name, double bytes) {
    if (bytes <= v5_variable_limit) return;
    char size[32];
    std::snprintf(size, sizeof size, "%.3g GiB", bytes / (1024.0 * 1024.0 * 1024.0));
    throw std::runtime_error("variable '" + name + "' takes " + size +
                             "; a version-5 MAT file holds at most 2 GiB in a variable: use --format 7.3");
}

std::string count_text(double v) {
    char text[32];
    // Gives 16384 as "16384" but 2e15 as "2e+15", which keeps the text well within the buffer.
    std::snprintf(text, sizeof text, std::fabs(v) < 1e15 ? "%.0f" : "%.3g", v);
    return text;
}

// The host-side counterpart of shape_of and class_of, giving text such as "8x8x256 single".
std::string describe(const mxArray* a) {
    std::string text;
    for (size_t k = 0; k < mxGetNumberOfDimensions(a); ++k)
        text += (k ? "x" : "") + std::to_string(mxGetDimensions(a)[k]);
    const numeric_class* n = by_host_class(mxGetClassID(a));
    return text + " " + (n ? n->name : "non-numeric");
}

}  // namespace rayfold::cli
