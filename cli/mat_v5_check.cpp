/*
 * Compares what each variable of a version-5 file declares with the bytes that follow it, and
 * throws input_error at the first contradiction. check_v5_sizes steps through the top-level
 * elements and hands each matrix to a walker, which reads tags, flags, dimensions and data sizes
 * but not the values. The walker sees bytes only through its reader, so the same code serves plain
 * variables, read from the file, and compressed ones, read from an inflated prefix. A reader's
 * false ends the check quietly, except at the array flags.
 */
#include "mat_v5_check.h"

#include "mat_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace rayfold::cli {
namespace {

enum : uint32_t { mi_int32 = 5, mi_uint32 = 6, mi_matrix = 14, mi_compressed = 15 };
enum : uint32_t { mx_cell = 1, mx_struct = 2, mx_object = 3, mx_sparse = 5, mx_last_numeric = 15 };

// Bytes per value of each data type, 0 for none.
uint64_t type_size(uint32_t type) {
    // The type comes straight from the file, so a code past the table gives 0 like its gaps, and
    // matrix() refuses it.
    static const uint64_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 0, 8, 0, 0, 8, 8, 0, 0, 1, 2, 4};
    return type < sizeof sizes / sizeof sizes[0] ? sizes[type] : 0;
}

// Reads n bytes at an offset of an element's content; false where they lie
// beyond what can be looked at.
using reader = std::function<bool(uint64_t offset, size_t n, unsigned char* out)>;

// Offsets count from the start of what the reader reads: the file for a plain variable, the
// inflated stream for a compressed one. Every `end` passed in must use the same origin.
struct walker {
    reader read;
    bool swapped;
    std::string where;  // "variable 'x' in f.mat"

    [[noreturn]] void refuse(const std::string& what) const { throw input_error(where + " " + what); }

    uint32_t u32(const unsigned char* p) const {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return swapped ? __builtin_bswap32(v) : v;
    }

    struct tag {
        uint32_t type;
        uint64_t bytes, data, next;  // data and next as offsets
    };

    // The subelement tag at `at`, which must lie with its data before `end`.
    bool tag_at(uint64_t at, uint64_t end, tag& t) const {
        unsigned char raw[8];
        if (at + 8 > end) refuse("is cut short: an element runs past the end of its variable (the file is damaged)");
        if (!read(at, 8, raw)) return false;
        const uint32_t first = u32(raw);
        // A full tag has only its type in the first word, so nonzero upper bits mark the small
        // form: 0x00040005 is 4 bytes of type 5, with the data at at + 4 and the next tag at at +
        // 8.
        if (first >> 16) {  // small element: up to 4 bytes in the tag itself
            t = {first & 0xffff, first >> 16, at + 4, at + 8};
            if (t.bytes > 4) refuse("holds an element that cannot be read (the file is damaged)");
            return true;
        }
        t = {first, u32(raw + 4), at + 8, 0};
        // Data is padded to a multiple of 8, so 12 bytes move next on by 16. The check below
        // leaves the padding out, and next may lie past end.
        t.next = t.data + ((t.bytes + 7) / 8) * 8;
        if (t.data + t.bytes > end) refuse("declares " + std::to_string(t.bytes) + " bytes in an element, but only " +
                                           std::to_string(end - t.data) + " follow in the file (the file is damaged)");
        return true;
    }

    // The content of one matrix element, [begin, end).
    void matrix(uint64_t begin, uint64_t end) {
        if (begin == end) return;  // an empty placeholder
        tag flags{}, dims{};
        unsigned char raw[8];
        // The flags open the matrix, within the kept prefix even when compressed, so failing to
        // read them is refused. After them, a piece that cannot be looked at just ends the check.
        if (!tag_at(begin, end, flags) || flags.bytes != 8 || !read(flags.data, 8, raw))
            refuse("has array flags that cannot be read (the file is damaged)");
        // The low byte is the class, and bit 0x08 of the byte above it marks complex data: 0x0806
        // gives class 6, complex.
        const uint32_t cls = u32(raw) & 0xff;
        const bool complex = (u32(raw) >> 8) & 0x08;
        if (!tag_at(flags.next, end, dims)) return;
        if (dims.type != mi_int32 || dims.bytes % 4 != 0 || dims.bytes < 8)
            refuse("has dimensions that cannot be read (the file is damaged)");
        // A double, because a 64-bit integer product could wrap: 65536x65536x65536x65536 is 2^64,
        // which would come out as 0 and match empty data.
        double count = 1;
        std::string shape;
        for (uint64_t k = 0; k < dims.bytes / 4; ++k) {
            if (!read(dims.data + 4 * k, 4, raw)) return;
            const int32_t d = int32_t(u32(raw));
            if (d < 0) refuse("has dimensions that cannot be read (the file is damaged)");
            count *= d;
            shape += (k ? "x" : "") + std::to_string(d);
        }
        tag name{};
        if (!tag_at(dims.next, end, name)) return;
        uint64_t at = name.next;
        if (cls == mx_cell || cls == mx_struct || cls == mx_object) {
            // Every element is a matrix of its own, at least a tag long.
            if (count * 8 > double(end - at))
                refuse("declares " + shape + " elements, more than its " + std::to_string(end - at) +
                       " bytes can hold (the file is damaged)");
            return;
        }
        if (cls == mx_sparse || cls > mx_last_numeric) return;  // matio checks these against their own counts
        // Complex data is two elements in a row, real then imaginary, each holding the full count.
        for (int part = 0; part < (complex ? 2 : 1); ++part) {
            tag values{};
            if (!tag_at(at, end, values)) return;
            // The size follows the type the values are stored in, not the array's class: 100x100
            // values of a 1-byte type must take 10000 bytes, whatever the class.
            const uint64_t size = type_size(values.type);
            if (size == 0) refuse("holds data of an unknown type (the file is damaged)");
            const double declared = count * double(size);
            if (double(values.bytes) != declared)
                refuse("declares " + shape + " values (" + count_text(declared) + " bytes) but its data holds " +
                       std::to_string(values.bytes) + " bytes (the file is damaged)");
            at = values.next;
        }
    }
};

// At most this much of a compressed variable is kept for its headers.
constexpr size_t kept_prefix = 65536;

// Inflates `compressed` bytes of `f`, keeping the first kept_prefix; false
// when the stream is not complete. `length` receives the inflated size.
bool inflate_prefix(std::FILE* f, uint64_t compressed, std::vector<unsigned char>& prefix, uint64_t& length) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    // Releases the zlib state on every return below.
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, inflateEnd);
    std::vector<unsigned char> in(1 << 16), out(1 << 16);
    length = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0) {
            // The input is used up before the stream ended, so the variable is cut short.
            if (compressed == 0) return false;
            const size_t n = std::fread(in.data(), 1, size_t(std::min<uint64_t>(compressed, in.size())), f);
            if (n == 0) return false;
            compressed -= n;
            z.next_in = in.data();
            z.avail_in = unsigned(n);
        }
        z.next_out = out.data();
        z.avail_out = unsigned(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return false;
        const size_t made = out.size() - z.avail_out;
        // Fills the prefix up to its limit and no further: with 40000 bytes kept and 65536 made,
        // 25536 more are added. length still counts all that was made, so memory stays bounded
        // while the full size is known.
        const size_t keep = std::min(made, kept_prefix - std::min(prefix.size(), kept_prefix));
        prefix.insert(prefix.end(), out.begin(), out.begin() + keep);
        length += made;
    }
    return true;
}

// The name only serves the messages, so a damaged header gives an empty one here instead of an
// error; matrix() then goes through the same tags and reports the damage.
std::string variable_name(const walker& w, uint64_t begin, uint64_t end) {
    walker::tag flags{}, dims{}, name{};
    try {
        if (!w.tag_at(begin, end, flags) || !w.tag_at(flags.next, end, dims) || !w.tag_at(dims.next, end, name))
            return "";
        std::string text(size_t(std::min<uint64_t>(name.bytes, 63)), '\0');
        if (!w.read(name.data, text.size(), reinterpret_cast<unsigned char*>(text.data()))) return "";
        return text;
    } catch (const input_error&) {
        return "";
    }
}

}  // namespace

void check_v5_sizes(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    unsigned char header[128];
    if (!f || std::fread(header, 1, 128, f.get()) != 128) return;  // the library says what is wrong
    const bool little = header[126] == 'I' && header[127] == 'M', big = header[126] == 'M' && header[127] == 'I';
    if (!little && !big) return;
    const uint16_t version = little ? uint16_t(header[124] | header[125] << 8) : uint16_t(header[124] << 8 | header[125]);
    if (version != 0x0100) return;  // 7.3: an HDF5 file
    std::fseek(f.get(), 0, SEEK_END);
    const uint64_t file_size = uint64_t(std::ftell(f.get()));
    const bool swapped = (little != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__));

    uint64_t at = 128;
    // k numbers the top-level elements and stands in for the name in messages until one has been
    // read.
    for (int k = 1; at + 8 <= file_size; ++k) {
        std::FILE* file = f.get();
        const reader from_file = [file](uint64_t offset, size_t n, unsigned char* out) {
            return std::fseek(file, long(offset), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
        };
        walker top{from_file, swapped, "variable " + std::to_string(k) + " of " + path};
        walker::tag t{};
        if (!top.tag_at(at, file_size, t)) return;
        if (t.type == mi_matrix) {
            const std::string name = variable_name(top, t.data, t.data + t.bytes);
            if (!name.empty()) top.where = "variable '" + name + "' in " + path;
            top.matrix(t.data, t.data + t.bytes);
        } else if (t.type == mi_compressed) {
            std::vector<unsigned char> prefix;
            uint64_t length = 0;
            std::fseek(file, long(t.data), SEEK_SET);
            if (!inflate_prefix(file, t.bytes, prefix, length))
                top.refuse("is compressed data that cannot be inflated (the file is damaged)");
            const reader from_prefix = [&prefix](uint64_t offset, size_t n, unsigned char* out) {
                if (offset + n > prefix.size()) return false;
                std::memcpy(out, prefix.data() + offset, n);
                return true;
            };
            walker inner{from_prefix, swapped, top.where};
            walker::tag m{};
            // The end is the full inflated length, not the prefix size, so declared sizes are
            // judged against the whole variable although only its start can be read.
            if (inner.tag_at(0, length, m) && m.type == mi_matrix) {
                const std::string name = variable_name(inner, m.data, m.data + m.bytes);
                if (!name.empty()) inner.where = "variable '" + name + "' in " + path;
                inner.matrix(m.data, m.data + m.bytes);
            }
        }
        // Compressed elements follow one another without padding: one with 13 bytes of data at 136
        // is followed by a tag at 149, not 152.
        at = t.type == mi_compressed ? t.data + t.bytes : t.next;
    }
}

}  // namespace rayfold::cli
