#!/usr/bin/env bash
# Installs what is missing, then builds and checks everything, warnings as errors in
# both compilers:
#   GCC builds the program (build/velorin, Release), which then runs through real X
#     input (tests/e2e/e2e_test.py), is heard through Orca (orca_test.py) and starts
#     20 + 20 times under a slowed Openbox; and builds the benchmarks too (the
#     tests are Clang's alone: a second build of them would cost minutes);
#   Clang builds everything, tests and the fuzz target included, under
#     AddressSanitizer and UBSan (build-asan/), and ctest runs every test there: the
#     tests that need only the program (ctest -L program) start as soon as it is
#     built, while the others compile;
#   libFuzzer fuzzes the settings reader for FUZZ_SECONDS (60);
#   the Debian package is built from a clean clone, checked, installed and removed
#     (tests/install/check_package.sh).
# What mostly waits (real windows, the fuzzer's one core) runs beside what computes.
# One line a stage, with the time since the start; the logs are in build-asan/logs.
# Ends with a summary and a last line "N passed, N failed"; the status is 0 only if
# every stage passed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
started=$SECONDS

say() { printf '[%2d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

velorin_install_missing test || { say "packages: FAILED"; echo "0 passed, 1 failed"; exit 1; }
say "packages: ready"

jobs=$(nproc)
logs=$root/build-asan/logs
# build-asan is Clang's; a folder left by an older script with another compiler goes.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
mkdir -p "$logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

passed=0 failed=0 skipped=0
summary=()
declare -A pids=() begun=()

# The processor time a stage took (user and system, its processes' and theirs).
timed() { # NAME COMMAND...
  local name=$1
  shift
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%U %S' -o "$logs/$name.cpu" bash -c '"$@"' bash "$@"
  else
    "$@"
  fi
}
cpu() { # NAME
  [ -s "$logs/$1.cpu" ] && awk 'END { printf ", %d s of processor", $1 + $2 }' "$logs/$1.cpu"
}

# Records a stage's end: STATUS 0 passed, 77 skipped, anything else failed.
finished() { # NAME STATUS [DETAIL]
  local name=$1 status=$2 detail=${3:-} took=$((SECONDS - ${begun[$1]}))
  detail=$(cpu "$name")${detail:+, $detail}
  detail=${detail#, }
  if [ "$status" = 0 ]; then
    passed=$((passed + 1)) summary+=("$name")
    say "$name: passed in ${took} s${detail:+, $detail}"
  elif [ "$status" = 77 ]; then
    skipped=$((skipped + 1)) summary+=("$name (skipped)")
    say "$name: skipped${detail:+, $detail}"
  else
    failed=$((failed + 1)) summary+=("$name (FAILED)")
    say "$name: FAILED in ${took} s${detail:+, $detail}; log: $logs/$name.log"
    tail -n 30 "$logs/$name.log" | sed 's/^/    /'
  fi
}

# run NAME COMMAND...: a stage in the foreground; its status is returned.
run() {
  local name=$1 status=0
  shift
  begun[$name]=$SECONDS
  rm -f "$logs/$name.cpu"
  timed "$name" "$@" >"$logs/$name.log" 2>&1 || status=$?
  finished "$name" "$status"
  return "$status"
}

# start NAME COMMAND...: a stage in the background; finish NAME waits for it.
start() {
  local name=$1
  shift
  begun[$name]=$SECONDS
  rm -f "$logs/$name.cpu"
  timed "$name" "$@" >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
}
finish() {
  local name=$1 status=0
  wait "${pids[$name]}" || status=$?
  unset "pids[$name]"
  finished "$name" "$status"
}

# ctest's tests count one by one in the summary: its own count replaces the stage's.
ctest_stage() { # NAME CTEST-ARGUMENTS...
  local name=$1 status=0 log=$logs/$1.log
  wait "${pids[$name]}" || status=$?
  unset "pids[$name]"
  local total failures skips
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n1)
  failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -n1)
  skips=$(grep -c '(Skipped)$' "$log")
  if [ -z "$total" ]; then
    finished "$name" "${status/#0/1}" "ctest ran nothing"
    return
  fi
  local took=$((SECONDS - ${begun[$name]}))
  passed=$((passed + total - failures - skips)) failed=$((failed + failures)) skipped=$((skipped + skips))
  summary+=("$name ($((total - failures - skips)) of $total passed)")
  if [ "$status" = 0 ]; then
    say "$name: $total tests passed in ${took} s$(cpu "$name")$([ "$skips" = 0 ] || echo ", $skips skipped")"
  else
    say "$name: $failures of $total tests FAILED in ${took} s$(cpu "$name"); log: $log"
    sed -n '/The following tests FAILED/,$p' "$log" | sed 's/^/    /'
  fi
}

configure() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF -DVELORIN_WERROR=ON &&
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DVELORIN_SANITIZE=ON -DVELORIN_FUZZ=ON -DVELORIN_WERROR=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
}
release_e2e() {
  python3 tests/e2e/e2e_test.py build/velorin
}
release_orca() {
  python3 tests/e2e/orca_test.py build/velorin
}
release_starts() {
  python3 tests/e2e/openbox_test.py build/velorin --only starts --starts 20
}
# The Debian package from a clean clone of the last commit: built (tests skipped,
# they run here), linted, hardening-checked, installed, run and removed.
package() {
  bash tests/install/check_package.sh . build-package
}
export -f configure release_e2e release_orca release_starts package

run configure configure || { echo "$passed passed, $failed failed"; exit 1; }

# GCC: the program, then its real-window runs in the background.
if run gcc-program cmake --build build -j "$jobs" --target velorin; then
  start release-e2e release_e2e
  start release-orca release_orca
  start release-starts release_starts
fi

# Clang: the program first, and the tests that need only it while the rest compiles.
if run clang-program cmake --build build-asan -j "$jobs" --target velorin; then
  start ctest-program env VELORIN_TEST_RUN=program \
    ctest --test-dir build-asan -L program -j "$((jobs + 1))" --output-on-failure
fi
if run clang-build cmake --build build-asan -j "$jobs"; then
  start fuzz env VELORIN_FUZZ_BUILD="$root/build-asan" tests/settings/run_fuzz.sh
  start ctest ctest --test-dir build-asan -LE program -j "$((jobs + 1))" --output-on-failure
fi
# GCC: the rest of its build (the benchmarks), beside the tests and the fuzzer; then
# the package, which builds the program once more from a clean clone.
run gcc-build cmake --build build -j "$jobs"
start package package
if [ -n "${pids[ctest]:-}" ]; then
  ctest_stage ctest
  finish fuzz
fi
[ -z "${pids[ctest-program]:-}" ] || ctest_stage ctest-program
for name in release-e2e release-orca release-starts package; do
  [ -z "${pids[$name]:-}" ] || finish "$name"
done

say "ran: $(printf '%s, ' "${summary[@]}" | sed 's/, $//')"
[ "$skipped" = 0 ] || say "$skipped skipped: a tool they need is missing"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
