// The scan types as the plain loop nests read them, transcribed here from
// the definitions of the types (which image axes a type keeps, which angle
// offsets it fixes, its two weight exponents) and not taken from the
// modules' preset table, so that a wrong entry there fails the exact tests.
#pragma once

namespace reference {

// An angle offset a type fixes, whatever the input says.
enum class fixed_offset { none, zero, half_pi };

struct scan_type {
    int type;
    const char* kept_axes;  // the image axes the type keeps, fastest first
    fixed_offset p, a, s;   // the offsets of the p, a and s families
    int e1, e2;             // weight exponents: |cos|^e1 over s (pass 1), |cos|^e2 over p (pass 2)

    // Whether the type keeps `axis` ("y1", "y2", "x3" or "y3") over its full length.
    bool keeps(const char* axis) const;
};

// The definition of a type with a preset; the type must have one.
const scan_type& scan_type_of(int type);

// The start of a family's angle table: from its offset input where the type
// fixes none, else from the fixed offset (0 starts at pi/2, pi/2 at 0).
// `half_pi` is the start for an offset of 0 as the module holds it, and
// `from_input` the start it computes from the input offset.
template <class T>
T start_of(fixed_offset fixed, T half_pi, T from_input) {
    return fixed == fixed_offset::zero ? half_pi : fixed == fixed_offset::half_pi ? T(0) : from_input;
}

}  // namespace reference
