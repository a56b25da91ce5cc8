#!/usr/bin/env bash
# Installs everything, builds from scratch and runs the whole test suite: every test of the normal build (unit,
# GUI, end to end and the short soak), the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the unit and threaded GUI tests under ThreadSanitizer, and each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
rm -rf build-test build-asan build-tsan build-fuzz
bash scripts/build.sh build-test
(cd build-test && ctest --output-on-failure -j 4)
bash scripts/build.sh build-asan -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -L unit -j 4)
bash scripts/build.sh build-tsan -DQV_SANITIZE_THREAD=ON
(cd build-tsan && ctest --output-on-failure -L tsan -j 4)
bash scripts/build.sh build-fuzz -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
(cd build-fuzz && ctest --output-on-failure -L fuzz -j 4)
