#!/usr/bin/env bash
# Fuzzes the settings reader, writer and integer rule for a bounded time under
# AddressSanitizer and UBSan (clang's libFuzzer). FUZZ_SECONDS sets the time (60),
# VELORIN_FUZZ_BUILD the build folder (build-fuzz). FUZZ_BUILT=1 says the caller has
# built the target and may be building others there: the build tool is not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELORIN_FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}

# A build folder made with the fuzz target (the asan preset's build-asan) is used as
# it is; any other is configured for it.
if [ "${FUZZ_BUILT:-}" != 1 ]; then
  if ! grep -qs '^VELORIN_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DVELORIN_FUZZ=ON -DVELORIN_SANITIZE=ON -DVELORIN_WERROR=ON >/dev/null
  fi
  cmake --build "$build" --target fuzz_profile
fi

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/settings/fuzz_corpus/* "$corpus"/
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A crash, a hang (-timeout) or a sanitizer report stops the run with a failure.
"$build"/tests/settings/fuzz_profile -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -dict="$root"/tests/settings/fuzz_profile.dict -print_final_stats=1 \
  -artifact_prefix="$build"/ "$corpus"
