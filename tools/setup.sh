#!/usr/bin/env bash
# Everything a fresh Debian machine needs, in one command: installs the
# packages (as root, or through sudo), builds every target and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
build/cli/rayfold demo
