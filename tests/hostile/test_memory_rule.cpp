// The memory rule: a call is refused before it obtains anything when what
// it and its host hold at the peak exceeds the memory available as it
// starts. RAYFOLD_MEMORY_LIMIT lowers what counts as available, so the
// boundary is found here without coming near the machine's own.
#include "common/available_memory.h"
#include "memory_limit.h"
#include "outcome_checks.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace hostile;

const double gib = 1024.0 * 1024.0 * 1024.0;

// A type-5 call of side nb with one angle in each family needs, in the
// embedded host (which copies no result): for a direct module of element
// size R the column R nb^2, the two work volumes 4 nb^2 each (every x
// position is read) and six angle entries of 4 bytes; for the lookup-table
// module the image and both volumes 4 + 4 + 4 bytes per pixel, pass 1's
// table strip of 8 bytes per position for each thread (one here), and eight
// angle entries. Both keep maps of their kept positions: 8 bytes per
// position of each volume, 16 per group of each.
struct boundary_row {
    const char* module;
    double bytes_per_pixel, bytes_per_position, fixed_bytes;
};

const boundary_row boundary_rows[] = {
    {"rayfold_lut32", 12, 8 + 16, 32 + 32},
    {"rayfold_direct64", 16, 16, 24 + 32},
    {"rayfold_direct64_legacy", 16, 16, 24 + 32},
    {"rayfold_direct32", 12, 16, 24 + 32},
};

TEST(MemoryRule, ACallFitsExactlyAtItsNeedAndNotOneByteBelow) {
    const double nb = 64;
    omp_set_num_threads(1);
    for (const boundary_row& row : boundary_rows) {
        SCOPED_TRACE(row.module);
        const mxClassID own = testing_support::module_class(row.module);
        const auto in = testing_support::make_inputs(std::vector<double>(size_t(nb), 1.0),
                                                     {1, 1, 1, 0, 0, 0, nb, (nb + 1) / 2, 5}, own, own);
        const double need = row.bytes_per_pixel * nb * nb + row.bytes_per_position * nb + row.fixed_bytes;
        {
            const memory_limit limit(need);
            const embedded::call_result r = expect_image(row.module, in);
            if (!r.failed) {
                EXPECT_EQ(mxGetNumberOfElements(r.outputs[0].get()), size_t(nb * nb));
            }
        }
        const memory_limit limit(need - 1);
        expect_refusal(row.module, in, "These inputs need ...");
    }
    omp_set_num_threads(omp_get_num_procs());
}

// The solver core on the same call, data of nb bins: beside the image (T
// bytes a pixel) it holds all along the one data weight and the angle
// tables (8 bytes an angle direct, 8 entries of 4 for the lookup table),
// the vectors (CGLS two images of T and two data; SIRT the step and the
// residual of T, the scaling of 8 bytes a pixel, an image of ones and its
// projection) and the larger work of the two operators, here the
// projector's, at its second pass: two 4-byte volumes of nb^2 (8 bytes a
// pixel), the one angle's column of cells (8 bytes a bin, the image's side
// being nb) and a thread's sums of 8 bytes for each of a block of 32
// positions a bin, the bins the angle's cells reach (16 bytes), and the
// reached spans and rows of the volume (24 bytes).
struct solver_row {
    const char* what;
    mxClassID data;
    double method, bytes_per_pixel, bytes_per_bin, fixed_bytes;
};

const solver_row solver_rows[] = {
    {"CGLS, double", mxDOUBLE_CLASS, 2, 8 + 16 + 8, 16 + 8 + 256, 8 + 24 + 24 + 16},
    {"SIRT, double", mxDOUBLE_CLASS, 1, 8 + 24 + 8, 16 + 8 + 256, 8 + 24 + 24 + 16},
    {"CGLS, single", mxSINGLE_CLASS, 2, 4 + 8 + 8, 8 + 8 + 256, 4 + 32 + 24 + 16},
    {"SIRT, single", mxSINGLE_CLASS, 1, 4 + 16 + 8, 8 + 8 + 256, 4 + 32 + 24 + 16},
};

TEST(MemoryRule, ACallFitsExactlyAtItsNeedInTheSolverCoreToo) {
    const double nb = 64;
    omp_set_num_threads(1);
    for (const solver_row& row : solver_rows) {
        SCOPED_TRACE(row.what);
        auto in = testing_support::make_inputs(std::vector<double>(size_t(nb), 1.0),
                                               {1, 1, 1, 0, 0, 0, nb, (nb + 1) / 2, 5}, row.data, mxDOUBLE_CLASS);
        for (double v : {row.method, 2.0, 0.0, 0.0}) in.push_back(embedded::make_double(v));
        in.push_back(embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}));
        in.push_back(embedded::make_double(0));
        const double need = row.bytes_per_pixel * nb * nb + row.bytes_per_bin * nb + row.fixed_bytes;
        {
            const memory_limit limit(need);
            const embedded::call_result r = expect_image("rayfold_iterate", in);
            EXPECT_LE(double(r.peak_bytes), need) << "the count leaves out a buffer";
        }
        const memory_limit limit(need - 1);
        expect_refusal("rayfold_iterate", in, "These inputs need ...");
    }
    omp_set_num_threads(omp_get_num_procs());
}

// The projector's need at type 5, side nb, one angle in each family, one
// thread: its data and weights (nb + 1 values of its class) and angle
// tables, and at its peak, pass 2 (pass 3 reads the image in place, a
// thread's tile of it holding no more than U1), U2 and U1 (4 bytes per
// pixel each: the image's rays reach every x2), the reached spans and the
// rows of U2 (24 bytes an angle), and the cells of the one angle, with the
// bins they reach (16 bytes), and the thread's sums of a block of 32
// slices of the run (8 + 8 * 32 bytes per position). What it really holds
// stays within it.
TEST(MemoryRule, ACallFitsExactlyAtItsNeedInTheProjectorToo) {
    const double nb = 64;
    omp_set_num_threads(1);
    for (const mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        SCOPED_TRACE(id == mxSINGLE_CLASS ? "single" : "double");
        const double t = id == mxSINGLE_CLASS ? 4 : 8, tables = id == mxSINGLE_CLASS ? 4 * 8 : 8 * 3;
        const auto in = testing_support::make_inputs(std::vector<double>(size_t(nb * nb), 1.0),
                                                     {1, 1, 1, 0, 0, 0, nb, (nb + 1) / 2, 5}, id, mxDOUBLE_CLASS);
        const double need = t * (nb + 1) + tables + 8 * nb * nb + 24 + 16 + (8 + 8 * 32) * nb;
        {
            const memory_limit limit(need);
            const embedded::call_result r = expect_image("rayfold_project", in);
            EXPECT_LE(double(r.peak_bytes), need);
        }
        const memory_limit limit(need - 1);
        expect_refusal("rayfold_project", in, "These inputs need ...");
    }
    omp_set_num_threads(omp_get_num_procs());
}

// A count below 1 makes the image zeros however large the others are; when
// their tables cannot fit, the refusal names that count.
TEST(MemoryRule, ARefusalBesideACountBelowOneNamesThatCount) {
    struct row {
        testing_support::scalars s;
        const char* message;
    };
    const row rows[] = {
        {{0x1p20, 0x1p-20, 1, 0, 0, 0, 4, 2.5, 5}, "Input 3 (na) is 9.53674e-07, below 1, so the image is all zeros; ..."},
        {{0x1p20, 1, 1, 0, 0, 0, 0x1p-18, 2.5, 5}, "Input 8 (nb) is 3.8147e-06, below 1, so the image is all zeros; ..."},
    };
    for (const std::string& m : embedded::module_names(embedded::binding::upper)) {
        const mxClassID own = testing_support::module_class(m);
        for (const row& r : rows) {
            SCOPED_TRACE(m + ": " + r.message);
            const auto in = testing_support::make_inputs(std::vector<double>(4, 1.0), r.s, own, own);
            {
                const memory_limit limit(std::string("0.001"));  // the tables of 2^20 angles need 8 MiB
                const std::string message = expect_refusal(m, in, r.message);
                EXPECT_NE(message.find("more than the 0.001 GiB of memory available now."), std::string::npos);
            }
            const embedded::call_result image = expect_image(m, in);
            if (!image.failed) {
                for (double v : testing_support::values(image.outputs[0].get())) ASSERT_EQ(v, 0.0);
            }
        }
    }
}

TEST(MemoryRule, AvailableMemoryIsWhatTheSystemCanGiveLoweredByTheLimit) {
    const double physical = rayfold::physical_memory();
    const double available = [] {
        const memory_limit none(std::string{});
        return rayfold::available_memory_bytes();
    }();
    EXPECT_GT(available, 0.0);
    EXPECT_LE(available, physical);
    {
        const memory_limit limit(std::string("0.5"));
        EXPECT_EQ(rayfold::available_memory_bytes(), std::fmin(available, 0.5 * gib));
    }
    for (const char* ignored : {"0", "-1", "2GB", "many"}) {
        const memory_limit limit(std::string{ignored});
        EXPECT_NEAR(rayfold::available_memory_bytes(), available, 0.25 * available) << "'" << ignored << "'";
    }
}

}  // namespace
