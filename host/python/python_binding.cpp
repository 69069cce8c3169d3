// The extension module rayfold._rayfold: hands NumPy arrays to a module's
// gateway as host arrays without copying them, runs the call on the worker
// thread (call_worker.h) while the caller's thread, the interpreter's lock
// released, shows the progress text and looks for Ctrl-C, and turns the
// module's image or its error into a NumPy array or a Python exception.
#include "call_worker.h"
#include "python_host.h"
#include "python_modules.h"

#include "host/gateway_runner.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace py = pybind11;

namespace {

// How often the caller's thread looks for a signal while a call runs.
constexpr std::chrono::milliseconds watch_interval{20};

// The host's class of each NumPy kind and item size; complex ones are
// marked as such, the rest is not numeric to any module.
mxClassID class_of(const py::dtype& type, bool& complex) {
    static const struct { char kind; size_t size; mxClassID id; } classes[] = {
        {'f', 8, mxDOUBLE_CLASS}, {'f', 4, mxSINGLE_CLASS}, {'c', 16, mxDOUBLE_CLASS}, {'c', 8, mxSINGLE_CLASS},
        {'i', 1, mxINT8_CLASS},   {'i', 2, mxINT16_CLASS},  {'i', 4, mxINT32_CLASS},   {'i', 8, mxINT64_CLASS},
        {'u', 1, mxUINT8_CLASS},  {'u', 2, mxUINT16_CLASS}, {'u', 4, mxUINT32_CLASS},  {'u', 8, mxUINT64_CLASS},
        {'b', 1, mxLOGICAL_CLASS},
    };
    complex = type.kind() == 'c';
    for (const auto& c : classes)
        if (c.kind == type.kind() && c.size == size_t(type.itemsize())) return c.id;
    return mxUNKNOWN_CLASS;
}

// The caller (rayfold/__init__.py) passes C-contiguous, aligned arrays in
// the machine's byte order, whose data are read where they are (their axes
// fastest first, as the host counts them), or texts.
python_host::array_ptr host_array(const py::handle& input) {
    if (py::isinstance<py::str>(input))
        return python_host::array_ptr(mxCreateString(input.cast<std::string>().c_str()));
    const py::array a = py::reinterpret_borrow<py::array>(input);
    bool complex = false;
    const mxClassID id = class_of(a.dtype(), complex);
    std::vector<size_t> dims(a.shape(), a.shape() + a.ndim());
    return python_host::borrowed_array(id, complex, std::vector<size_t>(dims.rbegin(), dims.rend()), a.data());
}

// A call in flight: what its thread has shown and whether it has ended.
struct watched_call {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> texts;
    bool done = false;
    python_host::call_result result;
};

// Shows texts on sys.stdout; false with the Python error set when that fails.
bool show(const std::deque<std::string>& texts) {
    if (texts.empty()) return true;
    try {
        py::object out = py::module_::import("sys").attr("stdout");
        if (out.is_none()) return true;
        for (const std::string& t : texts) out.attr("write")(t);
        out.attr("flush")();
    } catch (py::error_already_set& e) {
        e.restore();
        return false;
    }
    return true;
}

// Runs the call on the worker thread. This thread waits with the interpreter's
// lock released; between waits it shows the text produced so far and runs
// Python's signal handlers. When one of them (Ctrl-C's) or the output
// raises, the interrupt flag ends the call at its next check and the Python
// error stays set for the caller.
python_host::call_result run_watched(const python_host::python_module& module, const python_host::inputs& in,
                                     int nlhs, bool verbose) {
    static std::mutex one_call_at_a_time;  // the host has one call state, the passes use every core
    std::unique_lock<std::mutex> turn(one_call_at_a_time, std::defer_lock);
    {
        py::gil_scoped_release unlocked;
        turn.lock();
    }
    watched_call w;
    const python_host::text_sink sink = [&w, verbose](const std::string& text) {
        if (!verbose) return;
        std::lock_guard<std::mutex> lock(w.lock);
        w.texts.push_back(text);
        w.changed.notify_all();
    };
    python_host::call_worker& worker = python_host::the_call_worker();
    worker.start([&] {
        python_host::call_result r =
            python_host::run_call([&](mxArray** plhs) { module.run(in, nlhs, plhs); }, nlhs, sink);
        std::lock_guard<std::mutex> lock(w.lock);
        w.result = std::move(r);
        w.done = true;
        w.changed.notify_all();
    });
    bool python_error = false;
    for (bool done = false; !done;) {
        std::deque<std::string> texts;
        {
            py::gil_scoped_release unlocked;
            std::unique_lock<std::mutex> lock(w.lock);
            w.changed.wait_for(lock, watch_interval, [&] { return w.done || !w.texts.empty(); });
            texts.swap(w.texts);
            done = w.done;
        }
        if (python_error) continue;
        python_error = !show(texts) || PyErr_CheckSignals() != 0;
        if (python_error) python_host::request_interrupt();
    }
    {
        py::gil_scoped_release unlocked;
        worker.wait();
    }
    if (python_error) throw py::error_already_set();
    return std::move(w.result);
}

// The gateways' texts name the kind of refusal; Python's exception classes follow it.
[[noreturn]] void raise_refusal(const std::string& text) {
    auto ends_with = [&](const char* tail) {
        const size_t n = std::char_traits<char>::length(tail);
        return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
    };
    if (ends_with(" must be a numeric array.") || ends_with(" must be real, not complex.") ||
        text.find(" must be a text: ") != std::string::npos)
        throw py::type_error(text);
    if (text.rfind("These inputs need ", 0) == 0 || text == host::out_of_memory_message) {
        PyErr_SetString(PyExc_MemoryError, text.c_str());
        throw py::error_already_set();
    }
    throw py::value_error(text);
}

py::array as_numpy(python_host::array_ptr image, const std::vector<size_t>& shape) {
    const py::dtype type = mxGetClassID(image.get()) == mxSINGLE_CLASS ? py::dtype::of<float>()
                                                                       : py::dtype::of<double>();
    void* data = python_host::take_data(image.get());
    py::capsule owner;
    try {
        owner = py::capsule(data, [](void* p) { std::free(p); });
    } catch (...) {
        std::free(data);
        throw;
    }
    return py::array(type, std::vector<py::ssize_t>(shape.begin(), shape.end()), data, owner);
}

py::object call(const std::string& name, const py::list& arrays, bool verbose, int outputs) {
    const python_host::python_module* module = python_host::find_python_module(name);
    if (!module) throw py::value_error("no module named '" + name + "'");
    std::vector<python_host::array_ptr> owned;
    python_host::inputs in;
    for (const py::handle a : arrays) {
        if (!py::isinstance<py::str>(a) && !py::isinstance<py::array>(a))
            throw py::type_error("the inputs are NumPy arrays or texts");
        owned.push_back(host_array(a));
        in.push_back(owned.back().get());
    }
    if (outputs < 1 || outputs > 2) throw py::value_error("a module call has one or two outputs");
    python_host::call_result r = run_watched(*module, in, outputs, verbose);
    if (r.failed) raise_refusal(r.message);
    py::tuple results(r.outputs.size());
    for (size_t i = 0; i < r.outputs.size(); ++i) {
        const std::vector<size_t> shape = module->shape(in, r.outputs[i].get());
        results[i] = as_numpy(std::move(r.outputs[i]), shape);
    }
    if (outputs == 1) return results[0];
    return std::move(results);
}

}  // namespace

PYBIND11_MODULE(_rayfold, m) {
    m.doc() = "The rayfold modules' gateways and passes, called from Python (see the rayfold package).";
    m.attr("__version__") = RAYFOLD_VERSION;
    m.def("call", &call, py::arg("module"), py::arg("inputs"), py::arg("verbose") = false, py::arg("outputs") = 1,
          "Calls a module with its inputs (texts, or C-contiguous arrays in native byte order); "
          "its output, or a tuple of two.");
    // The worker ends before the interpreter does, its OpenMP threads with it.
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        py::gil_scoped_release unlocked;
        python_host::the_call_worker().stop();
    }));
    m.def("_host_alive", [] { return py::make_tuple(python_host::live_arrays(), python_host::live_blocks()); },
          "Arrays and work blocks alive in the host (for leak checks).");
}
