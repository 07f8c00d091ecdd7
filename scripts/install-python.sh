#!/usr/bin/env bash
# Installs the Python package tqedf for Debian 12's /usr/bin/python3 on this machine: the
# Debian packages it needs, then the module built and installed under /usr/local (prefix with
# PREFIX=...), where the system interpreter finds it. As root, or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
need_packages cmake ninja-build g++ libcli11-dev nlohmann-json3-dev pybind11-dev python3-dev python3-numpy \
              python3-pandas python3-distributed python3-mne python3-matplotlib
prefix=${PREFIX:-/usr/local}
cmake -S . -B build/python-install -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQEDF_PYTHON=ON -DTQEDF_TESTS=OFF \
      -DTQEDF_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build/python-install -j "$(nproc)" --target tqedf_python
sudo=""
[ "$(id -u)" -ne 0 ] && [ ! -w "$prefix" ] && sudo="sudo"
$sudo cmake --install build/python-install --component python
package_dir=$(cmake -L -N build/python-install | sed -n 's/^TQEDF_PYTHON_INSTALL_DIR:STRING=//p')
cd / && PYTHONPATH="$prefix/$package_dir" /usr/bin/python3 -c "import tqedf; print('tqedf installed:', tqedf.__file__)"
