#!/usr/bin/env bash
# Checks that the folders include one another one way only, builds everything with
# g++ (warnings as errors) and runs every test; then checks that
# clang++ builds it cleanly too, runs the whole suite again under the address and
# undefined-behaviour sanitizers, and gives each fuzz target a short run when clang's
# fuzzer runtime is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The folders include one another one way only.
python3 tools/include_cycles.py src --quiet
jobs=$(nproc)
cmake -S . -B build -G Ninja -DTAV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTAV_WERROR=ON -DTAV_TESTS=OFF >/dev/null
cmake --build build-clang -j "$jobs"
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
ctest --test-dir build --output-on-failure -j "$jobs" | tee -a "$summary"

# The same suite with the sanitizers: any report fails the test that caused it.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTAV_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$(pwd)/tools/lsan.supp" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" | tee -a "$summary"

# Fuzz targets: a short run each from its seed corpus (longer runs are made by hand).
if echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTAV_FUZZ=ON -DTAV_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs"
  root=$(pwd)
  for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    work=$(mktemp -d)
    mkdir "$work/corpus"
    cp "$corpus"* "$work/corpus/"
    # Crash inputs land in the work directory, which is kept when the target fails.
    if (cd "$work" && "$root/build-fuzz/fuzz/${target}_fuzz" -max_total_time=20 -timeout=10 \
          -print_final_stats=1 corpus >fuzz.log 2>&1); then
      echo "fuzz ${target}: $(grep -o 'number_of_executed_units: [0-9]*' "$work/fuzz.log" | grep -o '[0-9]*$') inputs, no failure"
      rm -rf "$work"
    else
      tail -n 40 "$work/fuzz.log"
      echo "fuzz ${target}: failed; input and log kept in $work" >&2
      exit 1
    fi
  done
else
  echo "fuzz: clang's fuzzer runtime is missing; fuzz targets skipped"
fi

# One closing line for both runs of the suite.
passed=0 failed=0
while read -r percent _ _ fails _ _ _ _ total; do
  failed=$((failed + fails)); passed=$((passed + total - fails))
done < <(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$summary")
echo "tests: $passed passed, $failed failed"
