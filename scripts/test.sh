#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test:
# the normal build (unit, window and consumer tests), then the core and the
# command-line tool again under AddressSanitizer and UndefinedBehaviorSanitizer
# with the fuzzers, each for a bounded time, then once more with clang and
# libc++ as macOS builds them (without Qt, which is built against libstdc++).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"

scripts/build.sh -DCORVELA_WERROR=ON -DCORVELA_GUI=ON -DCORVELA_TESTS=ON
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 600)

CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELA_WERROR=ON \
  -DCORVELA_GUI=OFF -DCORVELA_SANITIZE=ON -DCORVELA_FUZZ=ON -DCORVELA_FUZZ_SECONDS=15 >/dev/null
cmake --build build-san -j"$jobs"
(cd build-san &&
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$jobs" --timeout 600 -LE consumer)

CC=clang CXX=clang++ cmake -S . -B build-libcxx -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELA_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCORVELA_GUI=OFF -DCORVELA_QT=OFF -DCORVELA_GTEST_FROM_SOURCE=ON >/dev/null
cmake --build build-libcxx -j"$jobs"
(cd build-libcxx && ctest --output-on-failure -j"$jobs" --timeout 600 -LE consumer)
