#!/usr/bin/env bash
# Installs the Debian packages in .ci/packages: directly as root, else through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=$(grep -v '^#' .ci/packages | tr '\n' ' ')
as_root=()
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "install_packages.sh: run it as root, or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# wine32:i386, which runs the 32-bit Windows tests, comes from the i386 archive.
"${as_root[@]}" dpkg --add-architecture i386
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
  --no-install-recommends $packages
