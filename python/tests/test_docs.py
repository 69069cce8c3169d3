"""What help() shows: the conventions and an example that runs as written;
the package's version is the project's."""

import doctest
import re

import pytest

import rayfold
from conftest import SOURCE_DIR


FUNCTIONS = [rayfold.lut32, rayfold.direct64, rayfold.direct32, rayfold.filter, rayfold.project, rayfold.sirt,
             rayfold.cgls]


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_help_example_runs(function):
    finder = doctest.DocTestFinder(recurse=False)
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    for test in finder.find(function, function.__name__, globs={}):
        runner.run(test)
    results = runner.summarize(verbose=False)
    assert results.failed == 0 and results.attempted > 0
    for part in ("Parameters", "Returns", "Raises", "KeyboardInterrupt", "Example"):
        assert part in function.__doc__


def test_version_is_the_projects():
    declared = re.search(r"project\(rayfold VERSION ([0-9.]+)", (SOURCE_DIR / "CMakeLists.txt").read_text())
    assert rayfold.__version__ == declared.group(1)
