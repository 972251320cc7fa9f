#!/usr/bin/env bash
# Installs what is missing, then runs the workflow "ci" of CMakePresets.json step by
# step (cmake --preset asan, ctest --preset ci; the same as
# 'cmake --workflow --preset ci'): every check is a ctest test, the builds and the
# Debian package's build among them, started as soon as what they need is built.
# One line a stage as it ends (configure, then each test as ctest reports it), with
# the time since the start; the logs are in build-asan/logs. Ends with a last line
# "N passed, N failed" read from ctest's JUnit report; the status is 0 only if
# every test passed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
started=$SECONDS

say() { printf '[%2d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

velorin_install_missing test || { say "packages: FAILED"; echo "0 passed, 1 failed"; exit 1; }
say "packages: ready"

# build-asan is Clang's; a folder left by an older script with another compiler goes.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
logs=build-asan/logs
mkdir -p "$logs"
if ! cmake --preset asan >"$logs/configure.log" 2>&1; then
  say "configure: FAILED; log: $logs/configure.log"
  tail -n 30 "$logs/configure.log" | sed 's/^/    /'
  echo "0 passed, 1 failed"
  exit 1
fi
say "configure: done"

# Two jobs a core: the builds are niced, and most of the rest waits on windows.
rm -f "$logs/junit.xml"
ctest --preset ci -j "$(($(nproc) * 2))" 2>&1 | tee "$logs/ctest.log" |
  while IFS= read -r line; do
    case $line in
    *"Test "*"#"*": "*) say "$(sed 's/^ *[0-9]*\/[0-9]* *//' <<<"$line")" ;;
    "The following tests"* | *"(Failed)" | *"(Not Run)" | *"(Timeout)" | *"(Subprocess aborted)") echo "    $line" ;;
    esac
  done
say "logs: $logs (ctest.log, and each test's own)"

# The counts, from the JUnit report.
python3 - "$logs/junit.xml" <<'PYTHON'
import sys
import xml.etree.ElementTree as ElementTree

try:
    suite = ElementTree.parse(sys.argv[1]).getroot()
except (OSError, ElementTree.ParseError) as error:
    print(f"ctest wrote no report ({error})\n0 passed, 1 failed")
    sys.exit(1)
if suite.tag != "testsuite":
    suite = suite.find("testsuite")
cases = suite.findall("testcase")
# ctest reports as "notrun" both a test that asked to be skipped (SKIP_RETURN_CODE,
# SKIP_REGULAR_EXPRESSION) and one it could not run (a failed fixture, no
# executable), which its own summary counts as failed.
def asked_to_skip(case):
    skipped = case.find("skipped")
    return case.get("status") == "notrun" and skipped is not None and skipped.get("message", "").startswith("SKIP_")
skipped = sum(1 for case in cases if asked_to_skip(case))
failed = sum(1 for case in cases if case.get("status") != "run" and not asked_to_skip(case))
passed = len(cases) - failed - skipped
if skipped:
    print(f"{skipped} skipped: a tool they need is missing")
print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed or not cases else 0)
PYTHON
