#!/usr/bin/env bash
# check_package.sh [STEP] SOURCE_DIR SCRATCH_DIR
#
# The Debian package as a packager makes it, in steps that run apart (each a ctest
# test of the label "package", tests/install/CMakeLists.txt):
#   build    copies SOURCE_DIR's tree as it would be committed (its tracked files as
#            they are now, and new files git does not ignore) into SCRATCH_DIR,
#            builds it there with 'dpkg-buildpackage -us -uc -b', and unpacks the
#            packaged program into SCRATCH_DIR/root (the real-window tests run on
#            it). Only the compiler's and debhelper's faults fail it;
#   lint     checks the .deb's control data and files, and runs lintian
#            (--pedantic -I) on the .changes;
#   install  installs the .deb with apt-get and checks the installed
#            /usr/bin/velorin with hardening-check;
#   smoke    runs the installed program, its manual page and the autopkgtest smoke
#            test (debian/tests);
#   remove   removes the package again.
# With no step named, all of them; "check" is every step after build. Prints every
# fault, fails if any; exits 77 (skipped) when the tools a step needs are missing,
# or it may not install packages.
#
# The test suite runs beside this, so the package is built with
# DEB_BUILD_OPTIONS="nocheck parallel=2" (no tests, two jobs). Flags of the caller's
# own reach the compiler the packager's way (DEB_CXXFLAGS_APPEND: the package_build test
# makes GCC's warnings errors so). A tree built before with the same flags and
# tools is not built again: its .deb is checked once more.
set -uo pipefail
steps=(build lint install smoke remove)
case ${1:-} in
build | lint | install | smoke | remove) steps=("$1"); shift ;;
check) steps=(lint install smoke remove); shift ;;
esac
source=$(realpath "$1") scratch=$2
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
SKIP=77
wants() { [[ " ${steps[*]} " == *" $1 "* ]]; }
installed() { dpkg-query -W -f='${Status}' velorin 2>/dev/null | grep -q 'install ok installed'; }

tools=(dpkg-deb)
wants build && tools+=(dpkg-buildpackage dh fakeroot git)
wants lint && tools+=(lintian)
wants install && tools+=(hardening-check apt-get)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"; exit $SKIP; }
done
# Any user may build the package (fakeroot); installing it takes root.
if wants install || wants remove; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: not root: the package cannot be installed"; exit $SKIP
  fi
fi
# A velorin installed before is not ours to replace, except on a CI machine; what
# runs after the install finds it there, or has nothing to do.
if wants install && installed && [ "${CI:-}" != true ] && [ ! -f "$scratch/installed" ]; then
  echo "SKIP: a velorin package is installed already; this check would replace and remove it"; exit $SKIP
fi
if ! wants install && { wants smoke || wants remove; } && ! { installed && [ -f "$scratch/installed" ]; }; then
  echo "SKIP: the package was not installed by this check's install step"; exit $SKIP
fi

tree=$scratch/velorin
if [ "${steps[0]}" = build ]; then
  mkdir -p "$scratch" && scratch=$(realpath "$scratch")
  # The tree, as a commit of it would be, in a repository of its own: the clean
  # below is checked against it, and its tree id tells whether it was built before.
  next=$scratch/next
  rm -rf "$next" && mkdir -p "$next"
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
     tar --null -T - -cf -) | tar -xf - -C "$next" || { echo "FAULT: copying $source failed"; exit 1; }
  git -C "$next" init --quiet && git -C "$next" add --all &&
    git -C "$next" -c user.name=velorin -c user.email=velorin@localhost commit --quiet -m tree ||
    { echo "FAULT: git could not record the copied tree"; exit 1; }
  echo "package of $(git -C "$source" log -1 --format='%h %s' | cut -c1-72)"
  [ -z "$(git -C "$source" status --porcelain 2>/dev/null)" ] ||
    echo "NOTE: $source has changes not committed; the package is built with them"

  # --- Build: the .deb, .buildinfo and .changes land in SCRATCH_DIR ---
  # The same tree built with the same flags and tools before is not built again.
  build_env=(DEB_BUILD_OPTIONS="nocheck parallel=2")
  stamp=$(git -C "$next" rev-parse 'HEAD^{tree}'
          env | grep -E '^DEB_[A-Z_]*(FLAGS|OPTIONS)' | sort
          printf '%s\n' "${build_env[@]}"
          dpkg-query -W -f='${Package} ${Version}\n' debhelper dpkg-dev g++ cmake qt6-base-dev 2>/dev/null)
  if [ -f "$scratch/built" ] && [ "$(cat "$scratch/built")" = "$stamp" ] && [ -d "$tree" ]; then
    rm -rf "$next"
    echo "dpkg-buildpackage: not run: the same tree was built with the same flags before"
  else
    find "$scratch" -mindepth 1 -maxdepth 1 ! -name next -exec rm -rf {} +
    mv "$next" "$tree"
    start=$SECONDS
    if ! (cd "$tree" && env "${build_env[@]}" dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1; then
      tail -40 "$scratch/build.log"
      echo "FAULT: dpkg-buildpackage -us -uc -b failed (log: $scratch/build.log)"
      exit 1
    fi
    echo "dpkg-buildpackage: $((SECONDS - start)) s"
    (cd "$tree" && debian/rules clean >>"$scratch/build.log" 2>&1) || fault "debian/rules clean failed"
    [ -z "$(git -C "$tree" status --porcelain --ignored)" ] ||
      fault "debian/rules clean leaves files in the source tree:
$(git -C "$tree" status --porcelain --ignored | head)"
    [ $faults -eq 0 ] && printf '%s\n' "$stamp" >"$scratch/built"
  fi
fi
scratch=$(realpath "$scratch") tree=$(realpath "$tree")
version=$(cd "$tree" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=$scratch/velorin_${version}_${arch}.deb
changes=$scratch/velorin_${version}_${arch}.changes
[ -f "$deb" ] && [ -f "$changes" ] || { ls "$scratch"; echo "FAULT: no $(basename "$deb") and $(basename "$changes")"; exit 1; }
if [ "${steps[0]}" = build ]; then
  rm -rf "$scratch/root" && dpkg-deb -x "$deb" "$scratch/root" || fault "dpkg-deb -x $(basename "$deb") failed"
fi
if [ "${steps[*]}" = build ]; then
  [ $faults -eq 0 ] && echo "package: built"
  exit $((faults > 0))
fi

if wants lint; then
  # --- The .deb: control data and files ---
  [ "$(dpkg-deb -f "$deb" Package)" = velorin ] || fault "package name $(dpkg-deb -f "$deb" Package)"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libqt6widgets6 libqt6gui6 libqt6core6 libfontconfig1 libc6 libstdc++6; do
    [[ ", $depends" == *", $library "* ]] || fault "Depends lacks $library: $depends"
  done
  expected=(bin/velorin share/applications/velorin.desktop
            share/metainfo/io.velorin.Velorin.metainfo.xml
            share/icons/hicolor/scalable/apps/velorin.svg
            share/man/man1/velorin.1.gz
            share/doc/velorin/copyright share/doc/velorin/changelog.Debian.gz
            share/lintian/overrides/velorin)
  for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/velorin.png")
  done
  packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
  wanted=$(printf '%s\n' "${expected[@]}" | sort)
  [ "$packaged" = "$wanted" ] || fault "packaged files differ from the list:
  $(diff <(echo "$wanted") <(echo "$packaged"))"
  cmp -s <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/velorin/copyright) "$tree/debian/copyright" ||
    fault "the packaged copyright is not debian/copyright"

  # --- lintian: no error, warning or pedantic tag, and no info tag left unexplained
  # (debian/velorin.lintian-overrides says why each overridden one applies) ---
  echo "lintian --pedantic -I $(basename "$changes"):"
  lintian --pedantic -I --fail-on error,warning,info,pedantic "$changes" >"$scratch/lintian.log" 2>&1
  status=$?
  sed 's/^/  /' "$scratch/lintian.log"
  [ $status -eq 0 ] || fault "lintian reports tags on $(basename "$changes") (status $status)"
fi

# --- Installed: hardened, runs, and goes away again ---
if wants install; then
  rm -f "$scratch/installed"
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$scratch/apt.log" 2>&1; then
    touch "$scratch/installed"
    echo "hardening-check -v /usr/bin/velorin:"
    hardening-check -v /usr/bin/velorin >"$scratch/hardening.log" 2>&1
    sed 's/^/  /' "$scratch/hardening.log"
    for protection in "Position Independent Executable" "Stack protected" "Read-only relocations" \
                      "Immediate binding"; do
      grep -q "^ $protection: yes" "$scratch/hardening.log" || fault "hardening-check: $protection is not yes"
    done
    # hardening-check sees fortify only through __*_chk calls, and the compiler leaves
    # none when each call it covers is proven safe or has a buffer of unknown size
    # (a program whose fortifiable calls are all of these kinds). Then every compile line of the
    # build must show that fortify was on.
    if ! grep -q "^ Fortify Source functions: yes" "$scratch/hardening.log"; then
      grep -q "^ Fortify Source functions: no, only unprotected functions found!" "$scratch/hardening.log" ||
        fault "hardening-check: $(grep '^ Fortify Source functions:' "$scratch/hardening.log")"
      compiles=$(grep -E ' -c [^ ]+\.(cpp|cxx)$' "$scratch/build.log")
      unfortified=$(grep -vE -- ' -O2 .*-D_FORTIFY_SOURCE=2 ' <<<"$compiles")
      [ -n "$compiles" ] && [ -z "$unfortified" ] ||
        fault "compiled without -O2 -D_FORTIFY_SOURCE=2: $(head -c 300 <<<"${unfortified:-no compile line in the log}")"
      echo "  (fortify: no __*_chk call, but all $(wc -l <<<"$compiles") compile lines have -O2 -D_FORTIFY_SOURCE=2)"
    fi
  else
    cat "$scratch/apt.log"; fault "apt-get install $(basename "$deb") failed"
  fi
fi
if wants smoke; then
  answer=$(/usr/bin/velorin --version 2>&1)
  [ "$answer" = "velorin ${version%-*}" ] || fault "installed velorin --version says '$answer'"
  [ "$(man -w velorin 2>/dev/null)" = /usr/share/man/man1/velorin.1.gz ] || fault "man does not find velorin(1)"
  # The autopkgtest of debian/tests, as autopkgtest runs it on the installed package.
  mkdir -p "$scratch/autopkgtest"
  (cd "$tree" && AUTOPKGTEST_TMP=$scratch/autopkgtest debian/tests/smoke) >"$scratch/smoke.log" 2>&1 ||
    { cat "$scratch/smoke.log"; fault "debian/tests/smoke fails on the installed package"; }
fi
if wants remove; then
  rm -f "$scratch/installed"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velorin >>"$scratch/apt.log" 2>&1 || fault "apt-get remove velorin failed"
  [ ! -e /usr/bin/velorin ] || fault "/usr/bin/velorin is still there after apt-get remove"
fi

[ $faults -eq 0 ] && echo "package: ${steps[*]}: all checks pass"
exit $((faults > 0))
