#!/usr/bin/env bash
# Builds the Debian package corvelareader_<version>_<arch>.deb: the two programs
# with Debian's hardening flags in build-deb/ (tests left out), then CPack, then
# lintian where it is installed. Prints the package's path.
#   scripts/package.sh [CMAKE_OPTION...]   e.g. -DCORVELA_HOMEPAGE=https://...
set -euo pipefail
cd "$(dirname "$0")/.."
out="$PWD/build-deb"

# Every hardening Debian knows, binding at start-up included.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELA_GUI=ON -DCORVELA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  "$@" >/dev/null
cmake --build "$out" -j"$(nproc)"
rm -f "$out"/corvelareader_*.deb
(cd "$out" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/corvelareader_*.deb)

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2)
fi
echo "$deb"
