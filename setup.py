"""Builds the Python package rayfold with the project's CMake build (the
target rayfold_python), so that the extension is made from the same sources
and with the same flags as the other hosts' modules."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(rayfold VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        tree = Path(self.build_temp).resolve() / "cmake"
        subprocess.check_call(["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                               "-DRAYFOLD_TESTS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"])
        subprocess.check_call(["cmake", "--build", str(tree), "--target", "rayfold_python",
                               f"-j{os.cpu_count() or 1}"])
        built = next((tree / "python" / "rayfold").glob("_rayfold*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="rayfold",
    version=project_version(),
    description="Unfiltered, separable three-pass backprojection into 2-D, 3-D and 4-D images",
    packages=["rayfold"],
    package_dir={"rayfold": "python/rayfold"},
    ext_modules=[Extension("rayfold._rayfold", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build/pip"}},
    install_requires=["numpy"],
    python_requires=">=3.9",
    zip_safe=False,
)
