"""A long call from Python: other threads run meanwhile, Ctrl-C ends it
early and cleanly, and its progress text shows up as it is produced, or not
at all by default."""

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy
import pytest

import rayfold
from conftest import point_scan, run_python

# About a second of work on two threads (more on fewer cores).
LONG = dict(nb=64, n=48)


def long_call(function, verbose=False):
    n = LONG["n"]
    sino = point_scan(LONG["nb"], n)
    return lambda: function(sino, n, n, n, type=1, verbose=verbose)


class Recorder:
    """A stdout that notes when each text arrives."""

    def __init__(self):
        self.texts = []

    def write(self, text):
        self.texts.append((time.monotonic(), text))

    def flush(self):
        pass


@pytest.mark.parametrize("function", [rayfold.lut32, rayfold.direct64], ids=lambda f: f.__name__)
def test_other_threads_run_during_a_call(function):
    call = long_call(function)
    done = threading.Event()
    count = [0]

    def counter():
        while not done.is_set():
            count[0] += 1

    thread = threading.Thread(target=counter)
    thread.start()
    try:
        def progress_over(wait):
            before, started = count[0], time.monotonic()
            wait()
            return count[0] - before, time.monotonic() - started

        free, free_seconds = progress_over(lambda: time.sleep(0.2))
        during, seconds = progress_over(call)
    finally:
        done.set()
        thread.join()
    # A thread that ran only while the call was starting (or in gaps of a
    # lock held by it) would make a few milliseconds' progress.
    assert seconds > 0.1 and during > 0.1 * (free / free_seconds) * seconds, (free, free_seconds, during, seconds)


def test_progress_is_shown_while_the_call_runs(monkeypatch):
    out = Recorder()
    monkeypatch.setattr(sys, "stdout", out)
    started = time.monotonic()
    long_call(rayfold.lut32, verbose=True)()
    ended = time.monotonic()
    text = "".join(t for _, t in out.texts)
    assert text.startswith("48.000000 48.000000 48.000000 0.000000 0.000000 0.000000 64.000000 32.500000 "
                           "1.000000\n\nEntering first loop\n second loop, clock=")
    assert " DONE. clock=" in text and text.endswith("\n")
    first = next(at for at, t in out.texts if "Entering first loop" in t)
    assert first - started < 0.5 * (ended - started)  # shown when produced, not at the end


@pytest.mark.parametrize("function, text", [
    (rayfold.lut32, None),
    (rayfold.direct64, "Entering first loop\n, second loop, third loop, DONE."),
    (rayfold.direct32, "Entering first loop\n, second loop, third loop, DONE."),
], ids=["lut32", "direct64", "direct32"])
def test_silent_unless_verbose(capfd, function, text):
    sino = point_scan(9, 2)
    function(sino, 2, 2, 2)
    assert capfd.readouterr() == ("", "")
    function(sino, 2, 2, 2, verbose=True)
    shown = capfd.readouterr()
    assert shown.err == ""
    if text is not None:
        assert shown.out == text


INTERRUPTED = textwrap.dedent("""
    import sys, time, numpy, rayfold
    f = getattr(rayfold, sys.argv[1])
    small = f(numpy.ones((2, 2, 2, 9)), 2, 2, 2, type=5)
    n, nb = {n}, {nb}
    sino = numpy.zeros((n, n, n, nb), numpy.float32)
    sino[..., nb // 2] = 1
    started = time.monotonic()
    f(sino, n, n, n, type=1)
    full = time.monotonic() - started

    class Signalled:
        def write(self, text):
            if "Entering first loop" in text:
                self.at = time.monotonic()
                sys.__stdout__.write("first loop\\n")
                sys.__stdout__.flush()
        def flush(self):
            pass

    out = sys.stdout = Signalled()
    try:
        f(sino, n, n, n, type=1, verbose=True)
        sys.stdout = sys.__stdout__
        print("not interrupted")
    except KeyboardInterrupt:
        sys.stdout = sys.__stdout__
        print("interrupted", time.monotonic() - out.at, full, rayfold._rayfold._host_alive())
    again = f(numpy.ones((2, 2, 2, 9)), 2, 2, 2, type=5)
    print("same" if numpy.array_equal(again.view(numpy.uint8), small.view(numpy.uint8)) else "different")
""").format(**LONG)


@pytest.mark.parametrize("module", ["lut32", "direct64"])
def test_ctrl_c_ends_the_call_early_and_cleanly(module):
    child = run_python(INTERRUPTED, module, env_extra={"OMP_NUM_THREADS": "2"},
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = child.stdout.readline()
    assert line == "first loop\n", child.stderr.read()
    os.kill(child.pid, signal.SIGINT)
    out, err = child.communicate(timeout=120)
    assert child.returncode == 0, err
    words = out.split()
    assert words[0] == "interrupted", out
    after, full = float(words[1]), float(words[2])
    assert after < 0.5 * full, out  # within a slice of work, well before the end
    assert out.rstrip().endswith("(0, 0)\nsame"), out


FORKED = textwrap.dedent("""
    import os, numpy, rayfold
    sino = numpy.random.default_rng(3).random((1, 1, 60, 65)).astype(numpy.float32)
    parent = rayfold.lut32(sino, 1, 1, 60, type=7)
    pid = os.fork()
    if pid == 0:
        child = rayfold.lut32(sino, 1, 1, 60, type=7)
        os._exit(0 if numpy.array_equal(child.view(numpy.uint32), parent.view(numpy.uint32)) else 1)
    _, status = os.waitpid(pid, 0)
    again = rayfold.lut32(sino, 1, 1, 60, type=7)
    print("child", os.waitstatus_to_exitcode(status), numpy.array_equal(again.view(numpy.uint32), parent.view(numpy.uint32)))
""")


def test_calls_run_in_a_forked_child_and_the_interpreter_exits():
    # The calls share one worker thread, which a forked child lacks: it
    # starts its own; at exit the parent's worker is joined, not waited for.
    child = run_python(FORKED, env_extra={"OMP_NUM_THREADS": "2"}, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)  # the forked child with it
    assert child.returncode == 0, err
    assert out.split() == ["child", "0", "True"], out + err
