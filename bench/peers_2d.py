#!/usr/bin/env python3
"""The 2-D jobs beside scikit-image's unfiltered iradon, side by side in one run.

    OMP_NUM_THREADS=1 PYTHONPATH=build/python python3 bench/peers_2d.py [--repeat N]

Types 5, 6 and 7 with np = na = 1 and ns = K angles (one 2-D sinogram of nb
bins by K angles), at nb 256 / K 180 and nb 512 / K 360, through the Python
binding (the same passes as the Octave modules), against
skimage.transform.iradon(filter_name=None, interpolation='linear') on the
same sinogram. scikit-image comes from Debian's python3-skimage; where it is
missing its column is skipped. The modules run at the thread count of the
environment (OMP_NUM_THREADS=1 for one core); iradon uses one core. Each of
N rounds calls iradon and every module and type once, in turn, so that a
machine whose speed drifts within minutes meets them alike; times are the
best of the rounds, and the ratio is iradon's time over the module's.
"""
import argparse
import os
import sys
import time

import numpy

import rayfold

JOBS = [(256, 180), (512, 360)]
TYPES = [5, 6, 7]
MODULES = [("rayfold_lut32", rayfold.lut32, numpy.float32),
           ("rayfold_direct64", rayfold.direct64, numpy.float64),
           ("rayfold_direct32", rayfold.direct32, numpy.float32)]


def best_in_rounds(repeat, runs):
    """The best time of each of `runs` (name: function), all called once in each round."""
    best = {name: float("inf") for name in runs}
    for _ in range(repeat):
        for name, run in runs.items():
            t0 = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - t0)
    return best


def peer():
    try:
        from skimage.transform import iradon
    except ImportError:
        print("scikit-image is not installed (Debian: python3-skimage): its column is skipped")
        return None
    return iradon


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()
    iradon = peer()
    print("threads: OMP_NUM_THREADS=%s; best of %d rounds" % (os.environ.get("OMP_NUM_THREADS", "all cores"),
                                                              args.repeat))
    for nb, k in JOBS:
        rng = numpy.random.default_rng(7)
        sino = rng.random((nb, k))                      # column j: the projection at angle j*180/K degrees
        theta = numpy.arange(k) * 180.0 / k - 90.0
        by_angle = numpy.ascontiguousarray(sino.T)      # (ns, nb): bin fastest, as the modules read it
        runs = {}
        if iradon is not None:
            runs["iradon"] = lambda: iradon(sino, theta=theta, filter_name=None, interpolation="linear",
                                            output_size=nb)
        for name, module, dtype in MODULES:
            data = by_angle.astype(dtype)
            for t in TYPES:
                runs[(name, t)] = lambda module=module, data=data, t=t: module(data, 1, 1, k, nb=nb, type=t)
        best = best_in_rounds(args.repeat, runs)
        peer_s = best.pop("iradon", None)
        if peer_s is not None:
            print("nb %d, %d angles: scikit-image iradon %8.4f s" % (nb, k, peer_s))
        for (name, t), s in best.items():
            ratio = "  x%.2f faster than iradon" % (peer_s / s) if peer_s else ""
            print("nb %d, %d angles: %-17s type %d %8.4f s%s" % (nb, k, name, t, s, ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
