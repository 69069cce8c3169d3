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

// The scan options' names, and the phantom's: those with --nb, --blob and --units.
const std::set<std::string>& scan_option_names();
const std::set<std::string>& phantom_option_names();

// The scan the options describe for an image of side nb: --type (default
// 1), the angle counts (--angles, --np, --na, --ns; demo_scan's defaults),
// the offsets (default 0) and --bin-center (default (nb + 1) / 2).
scan scan_from_options(const options& o, int nb);

struct phantom_case {
    scan geometry;
    std::vector<blob> blobs;
    blob_units units = blob_units::projection_peak;
};

phantom_case phantom_from_options(const options& o);

// The ten inputs: the sinogram as a column of `sino_class`, the scalars as double.
std::vector<embedded::array_ptr> module_inputs(const std::vector<double>& sino, const scan& s, mxClassID sino_class);

}  // namespace rayfold::cli
