#!/usr/bin/env bash
# check_layers.sh SOURCE_DIR PROGRAM
#
# The house rules that the compiler does not see: includes run downward only
# (platform/ <- month/, settings/, resources/ <- dialogs/ <- app/), no header declares a global
# that can change, and the shipped program carries nothing of the benchmarks.
set -uo pipefail
source_dir=$1 program=$2
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

includes() { # FOLDER... PATTERN: the include lines of those folders that match
  local pattern=${*: -1}
  local folders=("${@:1:$#-1}")
  (cd "$source_dir" && grep -rnE "^\s*#\s*include\s+\"($pattern)/" "${folders[@]}" --include='*.h' --include='*.cpp')
}

found=$(includes platform 'app|dialogs|month|settings|resources') && fault "an include of another folder in platform/:
$found"
found=$(includes month settings resources dialogs 'app') && fault "an include of app/ below it:
$found"
found=$(includes month settings resources 'dialogs') && fault "an include of dialogs/ below it:
$found"
found=$(includes month resources 'settings') && fault "an include of settings/ beside it:
$found"
found=$(includes settings resources 'month') && fault "an include of month/ beside it:
$found"
found=$(includes app month settings resources dialogs platform 'bench|tests') && fault "the program includes benchmarks or tests:
$found"

# `extern` in a header names state shared beyond its file; constants are declared
# constexpr or const, so any extern object declaration is a fault.
found=$(cd "$source_dir" && grep -rnE '^\s*extern\s+[^"(]*;' app month settings resources dialogs platform --include='*.h' |
  grep -vE 'extern\s+(const|constexpr)\b') && fault "a header declares a global:
$found"

if strings "$program" | grep -q 'VELORIN_BENCH'; then
  fault "$program carries a benchmark switch: $(strings "$program" | grep 'VELORIN_BENCH' | head -3)"
fi

[ "$faults" -eq 0 ] && echo "layers: all checks pass"
exit $((faults > 0))
