#!/usr/bin/env bash
# Installs what the build needs and is missing (Debian packages); safe to run again.
set -euo pipefail

# Open MPI lets one run spread over processes (mpirun); CMake builds without it where it is missing.
# GMP counts the splits of tied samples exactly where they outgrow 64 bits.
packages=(g++ cmake make libgtest-dev libgsl-dev libgmp-dev libopenmpi-dev openmpi-bin)
[ "${ORVANEL_WITH_BENCH:-0}" = 1 ] && packages+=(libbenchmark-dev)
# The R package (Rcpp, testthat; multtest, which its tests compare with) and the Python package
# (Debian's Python with pybind11, numpy, scipy, pandas and pytest).
if [ "${ORVANEL_WITH_PACKAGES:-0}" = 1 ]; then
    packages+=(r-base-core r-base-dev r-cran-rcpp r-cran-testthat r-bioc-multtest)
    packages+=(python3-dev pybind11-dev python3-pybind11 python3-numpy python3-scipy python3-pandas
        python3-pytest)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "Please install: ${missing[*]}" >&2
    exit 1
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
