// FFTW's transforms for one float type, and an owner that releases an
// array on every path out of a call. FFTW's planner is not thread-safe (only
// executing a plan is), so plans are made and destroyed under one lock
// (fftw_plan_cache.h keeps them); a call's threads share its plans through
// the new-array execute functions. Plans are made with FFTW_ESTIMATE: the
// planner then picks the same algorithm on every call, so a result never
// depends on timings measured at planning. The complex transforms (out of
// place) leave their input as it was.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <mutex>
#include <new>

namespace rayfold {

// The lock every plan creation and destruction of this module holds.
std::recursive_mutex& fftw_planner_lock();

template <class R>
struct fftw_api;

template <>
struct fftw_api<double> {
    using complex = fftw_complex;
    using plan = fftw_plan;
    static void* malloc(size_t bytes) { return fftw_malloc(bytes); }
    static void free(void* p) { fftw_free(p); }
    static plan r2c(int n, double* in, complex* out) { return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE); }
    static plan c2r(int n, complex* in, double* out) { return fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE); }
    static plan dft(int n, complex* in, complex* out, int sign) {
        return fftw_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    }
    static void execute_r2c(plan p, double* in, complex* out) { fftw_execute_dft_r2c(p, in, out); }
    static void execute_c2r(plan p, complex* in, double* out) { fftw_execute_dft_c2r(p, in, out); }
    static void execute_dft(plan p, complex* in, complex* out) { fftw_execute_dft(p, in, out); }
    static void destroy(plan p) { fftw_destroy_plan(p); }
    static int alignment_of(void* p) { return fftw_alignment_of(static_cast<double*>(p)); }
};

template <>
struct fftw_api<float> {
    using complex = fftwf_complex;
    using plan = fftwf_plan;
    static void* malloc(size_t bytes) { return fftwf_malloc(bytes); }
    static void free(void* p) { fftwf_free(p); }
    static plan r2c(int n, float* in, complex* out) { return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE); }
    static plan c2r(int n, complex* in, float* out) { return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE); }
    static plan dft(int n, complex* in, complex* out, int sign) {
        return fftwf_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    }
    static void execute_r2c(plan p, float* in, complex* out) { fftwf_execute_dft_r2c(p, in, out); }
    static void execute_c2r(plan p, complex* in, float* out) { fftwf_execute_dft_c2r(p, in, out); }
    static void execute_dft(plan p, complex* in, complex* out) { fftwf_execute_dft(p, in, out); }
    static void destroy(plan p) { fftwf_destroy_plan(p); }
    static int alignment_of(void* p) { return fftwf_alignment_of(static_cast<float*>(p)); }
};

// An array from FFTW's allocator, aligned as its plans expect.
template <class T, class R>
class fftw_array {
public:
    explicit fftw_array(size_t count) : data_(static_cast<T*>(fftw_api<R>::malloc(count * sizeof(T)))) {
        if (!data_) throw std::bad_alloc();
    }
    ~fftw_array() { fftw_api<R>::free(data_); }
    fftw_array(fftw_array&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    fftw_array(const fftw_array&) = delete;
    fftw_array& operator=(const fftw_array&) = delete;
    fftw_array& operator=(fftw_array&&) = delete;
    T* get() const { return data_; }

private:
    T* data_;
};

}  // namespace rayfold
