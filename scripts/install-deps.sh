#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++          # toolchain
  libgtest-dev libgmock-dev             # unit tests
  libbenchmark-dev                      # bench/
  clang-14 libclang-rt-14-dev           # fuzz targets (libFuzzer and the sanitizers under clang)
  dpkg-dev                              # dpkg-source: unpacks the Debian source packages the fuzz build instruments
  libxerces-c-dev                       # SAX2 parsing of skin files
  libtinyxml-dev                        # XML data objects (state, presets, settings)
  libpng-dev zlib1g-dev                 # PNG images of skins
  libantlr3c-dev antlr3 default-jre-headless  # formula recogniser and its generator
  libosmesa6-dev libglu1-mesa-dev       # OpenGL of the 3D view: Mesa's off-screen renderer behind the context stand-in, and GLU
  libcairo2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core  # 2D drawing, fonts and text of the editor; DejaVu Sans as the known default face
  libsndfile1-dev                       # WAV, AIFF and FLAC files of the test host's command-line tool
  locales                               # locale sources: the tests compile a comma locale of their own
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
