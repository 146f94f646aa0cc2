#!/usr/bin/env bash
# The whole test suite once more, every program built with AddressSanitizer
# and UndefinedBehaviorSanitizer. A report in any process (a test or a tool
# it runs) aborts that process and is also logged to a file; the stage fails
# when a test fails or any report was logged, even one a test tolerated.
set -euo pipefail
rm -rf build-asan
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILVEX_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"

reports="$PWD/build-asan/sanitizer-reports"
mkdir -p "$reports"
# The tests run the tool as an unprivileged user too: it must be able to log.
chmod 1777 "$reports"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"

status=0
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" || status=$?

if compgen -G "$reports/*" > /dev/null; then
  echo "sanitizer reports:"
  for report in "$reports"/*; do
    echo "--- $report"
    cat "$report"
  done
  status=1
fi
exit "$status"
