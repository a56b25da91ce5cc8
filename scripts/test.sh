#!/usr/bin/env bash
# Installs everything, builds from scratch and runs the whole test suite, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --with-tests
rm -rf build-test build-asan
bash scripts/build.sh build-test
(cd build-test && ctest --output-on-failure -j 4)
bash scripts/build.sh build-asan -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -L unit -j 4)
