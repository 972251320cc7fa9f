#!/usr/bin/env bash
# check_hardening_flags.sh SOURCE_DIR SCRATCH_DIR
#
# Configures SOURCE_DIR as a packager would, in several ways, and reads the compile
# and link commands CMake writes for the program: a plain Release build gets the
# stack protector, _FORTIFY_SOURCE, PIE, relro and bindnow; a Debug build and the
# sanitizer build get no _FORTIFY_SOURCE; flags the builder chose win over ours.
# Prints every fault, fails if any.
set -uo pipefail
source=$1 scratch=$2
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
rm -rf "$scratch" && mkdir -p "$scratch"

# configure NAME CXXFLAGS LDFLAGS CMAKE_ARGS...: the program's compile command (for
# main.cpp) and its link command, on one line each, in $scratch/NAME.flags.
configure() {
  local name=$1 cxxflags=$2 ldflags=$3
  shift 3
  local dir=$scratch/$name
  if ! CXXFLAGS=$cxxflags LDFLAGS=$ldflags cmake -S "$source" -B "$dir" -G "Unix Makefiles" \
       -DVELORIN_TESTS=OFF -DVELORIN_BENCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$dir.log" 2>&1; then
    cat "$dir.log"; fault "$name: cmake failed"; return
  fi
  # main.cpp, alone or in its unity batch.
  { grep -m1 -oE '"command": "[^"]*(app/main\.cpp|/velorin\.dir/Unity/unity_[^"]*)"' "$dir/compile_commands.json"
    cat "$dir/app/CMakeFiles/velorin.dir/link.txt"; } >"$dir.flags"
}
has() { grep -qE -- "$3" "$scratch/$1.flags" || fault "$1: no $2"; }
lacks() { ! grep -qE -- "$3" "$scratch/$1.flags" || fault "$1: $2 though it should not: $(grep -oE -- "$3" "$scratch/$1.flags" | sort -u | tr '\n' ' ')"; }

configure release "" "" -DCMAKE_BUILD_TYPE=Release
has release "stack protector" '-fstack-protector-strong'
has release "_FORTIFY_SOURCE=2" '-D_FORTIFY_SOURCE=2'
has release "PIE link" '(^| )-pie( |$)'
has release "relro" '-z,relro'
has release "bindnow" '-z,now'

configure debug "" "" -DCMAKE_BUILD_TYPE=Debug
has debug "stack protector" '-fstack-protector-strong'
lacks debug "_FORTIFY_SOURCE without optimisation" '_FORTIFY_SOURCE'
has debug "bindnow" '-z,now'

configure sanitize "" "" -DCMAKE_BUILD_TYPE=Release -DVELORIN_SANITIZE=ON
lacks sanitize "_FORTIFY_SOURCE with AddressSanitizer" '_FORTIFY_SOURCE'

# The builder's own choices, even against hardening, are left as they are.
configure own "-O2 -fno-stack-protector -D_FORTIFY_SOURCE=1" "-Wl,-z,lazy -Wl,-z,norelro" \
  -DCMAKE_BUILD_TYPE=None
lacks own "stack-protector-strong added" '-fstack-protector-strong'
lacks own "_FORTIFY_SOURCE=2 added" '_FORTIFY_SOURCE=2'
lacks own "bindnow added" '-z,now'
lacks own "relro added" '-z,relro'

# dpkg-buildflags' own hardening: nothing of ours doubles it.
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  configure dpkg "$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    "$(dpkg-buildflags --get LDFLAGS)" -DCMAKE_BUILD_TYPE=None
  for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2; do
    count=$(sed -n 1p "$scratch/dpkg.flags" | grep -oF -- "$flag" | wc -l)
    [ "$count" = 1 ] || fault "dpkg: $flag appears $count times on the compile line"
  done
  for flag in -z,now -z,relro; do
    count=$(sed -n 2p "$scratch/dpkg.flags" | grep -oF -- "$flag" | wc -l)
    [ "$count" = 1 ] || fault "dpkg: $flag appears $count times on the link line"
  done
fi

[ $faults -eq 0 ] && echo "hardening flags: all checks pass"
exit $((faults > 0))
