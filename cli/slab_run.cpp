/*
 * Computes an image piece by piece through one reused buffer and writes each piece straight to its
 * place in a MAT file. run_in_slabs plans the image and fits the slab width to the budget, then
 * for each slab computes, collects the module's text, writes and reports progress. The zero tail
 * and the file's closing step come last. Planning and budget errors arise before the output file
 * is begun.
 */
#include "slab_run.h"

#include "atomic_file.h"
#include "byte_size.h"
#include "mat73_slab_file.h"
#include "slab_modules.h"
#include "slab_progress.h"

#include <cstdio>
#include <vector>

namespace rayfold::cli {

double element_bytes(mxClassID id) {
    switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    default: return 1;
    }
}

double input_bytes(const std::vector<const mxArray*>& inputs) {
    double bytes = 0;
    for (const mxArray* a : inputs) bytes += double(mxGetNumberOfElements(a)) * element_bytes(mxGetClassID(a));
    return bytes;
}

void write_tail(mat73_slab_file& file, const slab_plan& plan) {
    if (plan.tail_elements <= 0) return;
    const std::vector<char> zeros(size_t(plan.tail_elements) * plan.element_bytes(), 0);
    file.write(uint64_t(plan.positions * plan.elements_per_position), uint64_t(plan.tail_elements), zeros.data());
}

std::string run_in_slabs(const std::string& module, const std::vector<const mxArray*>& inputs,
                         const std::string& out_path, double budget, std::FILE* out) {
    const slab_plan plan = plan_slabs(module, inputs.data());
    // Passing plan.positions as the widest width sets no limit beyond the image itself, so a large
    // enough budget gives a single slab.
    const slab_schedule schedule = schedule_within(plan, budget, input_bytes(inputs), plan.positions);
    if (out) std::fprintf(out, "%s: %lld slabs of %lld position%s, at most %s held\n", module.c_str(),
                 static_cast<long long>(schedule.count()), static_cast<long long>(schedule.width),
                 schedule.width == 1 ? "" : "s", format_bytes(slab_run_bytes(plan, input_bytes(inputs), schedule.width)).c_str());
    std::string transcript;
    write_atomically(out_path, [&](const std::string& temporary) {
        mat73_slab_file file(temporary, "image", plan.image_class, plan.dims);
        // Sized for the widest slab; a shorter last slab fills only its front, and the write below
        // passes that slab's own length.
        slab_buffer buffer(plan, schedule.width);
        slab_progress progress(module, schedule.count(), out);
        for (int64_t k = 0; k < schedule.count(); ++k) {
            const slab_range r = schedule.slab(k);
            compute_slab(module, inputs.data(), r, buffer.data.get());
            transcript += embedded::take_loose_transcript();
            // Positions count from 1: with width 4, slab k = 2 starts at 9 and lands 8 *
            // elements_per_position elements into the image.
            file.write(slab_offset(plan, r), uint64_t(r.width() * plan.elements_per_position), buffer.data.get());
            progress.done(k + 1);
        }
        progress.finish();
        write_tail(file, plan);
        // Has to happen inside the lambda, while the file still has its temporary name.
        file.finish();
    });
    return transcript;
}

}  // namespace rayfold::cli
