/*
 * Builds small MAT files in memory as byte strings, so that a test controls each tag. A file is a
 * 128-byte header followed by one matrix element per variable, which itself holds four padded
 * subelements: flags, dimensions, name and data. Sizes and numbers are copied in the machine's own
 * byte order, so the "IM" mark is true only on a little-endian one.
 */
#include "mat5_fixture.h"

#include <cstring>

namespace cli_hostile {
namespace {

void put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// The outer % 8 keeps an aligned string as it is: size 12 gets 4 bytes, size 16 gets none.
void pad(std::string& s) { s.append((8 - s.size() % 8) % 8, '\0'); }

// A subelement: tag, data, padding to 8 bytes.
void element(std::string& s, uint32_t type, uint32_t bytes, const std::string& data) {
    put32(s, type);
    put32(s, bytes);
    s += data;
    pad(s);
}

}  // namespace

std::vector<mat5_variable> module_variables(const std::vector<mat5_variable>& replace) {
    // The values agree with each other: sino holds np*na*ns*nb = 1*1*4*6 = 24 ones.
    std::vector<mat5_variable> v = {{"sino", {24, 1}, std::vector<double>(24, 1.0)},
                                    {"np", {1, 1}, {1}}, {"na", {1, 1}, {1}}, {"ns", {1, 1}, {4}},
                                    {"plri", {1, 1}, {0}}, {"azii", {1, 1}, {0}}, {"speci", {1, 1}, {0}},
                                    {"nb", {1, 1}, {6}}, {"bin_center", {1, 1}, {3.5}}, {"type", {1, 1}, {5}}};
    // A replacement whose name is not among the ten is dropped without notice.
    for (const mat5_variable& r : replace)
        for (mat5_variable& x : v)
            if (x.name == r.name) x = r;
    return v;
}

std::string mat5_file(const std::vector<mat5_variable>& variables) {
    std::string file(116, ' ');
    std::memcpy(file.data(), "MATLAB 5.0 MAT-file, written by a test", 38);
    file.append(8, '\0');
    file += std::string("\x00\x01", 2) + "IM";
    for (const mat5_variable& v : variables) {
        std::string m;
        element(m, 6, 8, std::string("\x06\x00\x00\x00\x00\x00\x00\x00", 8));  // miUINT32 flags: double
        std::string dims;
        for (int32_t d : v.dims) dims.append(reinterpret_cast<const char*>(&d), 4);
        element(m, 5, uint32_t(dims.size()), dims);
        element(m, 1, uint32_t(v.name.size()), v.name);
        const std::string data(reinterpret_cast<const char*>(v.values.data()), v.values.size() * sizeof(double));
        // Only this tag can lie; the matrix size written below counts the bytes really held.
        element(m, 9, uint32_t(v.data_bytes >= 0 ? v.data_bytes : int64_t(data.size())), data);
        put32(file, 14);
        put32(file, uint32_t(m.size()));
        file += m;
    }
    return file;
}

}  // namespace cli_hostile
