// The phantom a subcommand's options describe, and the module inputs made
// from it. Options: --type T --nb N --angles K --np --na --ns --plri --azii
// --speci --bin-center, --blob y3,x3,y2,y1,sigma,amplitude (repeatable;
// without it the three demo blobs) and --units peak|physical (what the
// amplitude means, blob_units).
#pragma once

#include "embedded_host.h"
#include "options.h"
#include "phantom.h"

#include <set>
#include <vector>

namespace rayfold::cli {

const std::set<std::string>& phantom_option_names();

struct phantom_case {
    scan geometry;
    std::vector<blob> blobs;
    blob_units units = blob_units::projection_peak;
};

phantom_case phantom_from_options(const options& o);

// The ten inputs: the sinogram as a column of `sino_class`, the scalars as double.
std::vector<embedded::array_ptr> module_inputs(const std::vector<double>& sino, const scan& s, mxClassID sino_class);

std::vector<const mxArray*> raw(const std::vector<embedded::array_ptr>& arrays);

}  // namespace rayfold::cli
