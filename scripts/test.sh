#!/usr/bin/env bash
# README command 2: set-up, build, then every test (unit tests offscreen, end-to-end under Xvfb),
# then the release build of the program and the service with its Debian packages checked, then the
# unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Arguments go to the test and sanitizer ctest runs (e.g. -R Skin).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"

# The release build as users and distributions make it (no tests, no benchmarks); its one test makes
# the packages with cpack and checks what they install.
RELEASE_BUILD_DIR=${RELEASE_BUILD_DIR:-build-release}
BUILD_DIR=$RELEASE_BUILD_DIR bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTOVALIN_TESTS=OFF -DTOVALIN_BENCH=OFF -DTOVALIN_PACKAGE_TEST=ON
ctest --test-dir "$RELEASE_BUILD_DIR" -L package --output-on-failure

# The sanitizer build holds only the unit tests: the run above already covered the rest.
ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
BUILD_DIR=$ASAN_BUILD_DIR BUILD_TARGET=unit_tests bash scripts/build.sh \
  -DTOVALIN_SANITIZE=ON -DTOVALIN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$ASAN_BUILD_DIR" -L unit --output-on-failure -j "$(nproc)" "$@"

# Fuzz targets: clang with the sanitizers, only the fuzz targets, each run a few seconds over its
# seed corpus and the crashers kept in fuzz/corpus (ctest label fuzz).
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ BUILD_DIR=$FUZZ_BUILD_DIR BUILD_TARGET=fuzz_targets bash scripts/build.sh \
  -DTOVALIN_FUZZ=ON -DTOVALIN_SANITIZE=ON -DTOVALIN_BENCH=OFF -DTOVALIN_WERROR=OFF
ctest --test-dir "$FUZZ_BUILD_DIR" -L fuzz --output-on-failure -j "$(nproc)" "$@"
