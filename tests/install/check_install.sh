#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION SCRATCH_DIR
#
# Installs BUILD_DIR with prefix /usr into SCRATCH_DIR/root (as a package would),
# checks what landed there, then builds the .deb with cpack into SCRATCH_DIR/deb
# and checks its control data and contents. Prints every fault, fails if any.
set -uo pipefail
build=$1 version=$2 scratch=$3
root=$scratch/root
usr=$root/usr
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

rm -rf "$scratch" && mkdir -p "$scratch"
DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
  { cat "$scratch/install.log"; echo "FAULT: cmake --install failed"; exit 1; }

# --- The files ---
sizes=(16 32 48 64 128 256)
expected=(bin/velorin share/applications/velorin.desktop
          share/metainfo/io.velorin.Velorin.metainfo.xml
          share/icons/hicolor/scalable/apps/velorin.svg)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/velorin.png")
done
for file in "${expected[@]}"; do
  [ -f "$usr/$file" ] || fault "not installed: /usr/$file"
done
# Nothing outside /usr, and nothing that is not on the list (a stray build file).
installed=$(cd "$root" && find . -type f | sed 's|^\./usr/||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fault "installed files differ from the list:
$(diff <(echo "$wanted") <(echo "$installed"))"
[ -x "$usr/bin/velorin" ] || fault "/usr/bin/velorin is not executable"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $2*65536+$3*256+$4 "x" $6*65536+$7*256+$8}'; }
for size in "${sizes[@]}"; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/velorin.png
  [ -f "$png" ] || continue
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fault "$png is not a PNG"
  actual=$(png_size "$png")
  [ "$actual" = "${size}x${size}" ] || fault "${size}x${size} icon is $actual"
done
svg=$usr/share/icons/hicolor/scalable/apps/velorin.svg
grep -q '<svg[^>]*viewBox=' "$svg" 2>/dev/null || fault "scalable icon has no <svg viewBox=...>"

# --- The desktop entry names what was installed ---
desktop=$usr/share/applications/velorin.desktop
key() { sed -n "s/^$1=//p" "$desktop"; }
exec_name=$(key Exec | cut -d' ' -f1)
[ "$exec_name" = velorin ] && [ -x "$usr/bin/$exec_name" ] || fault "Exec=$(key Exec) is not the installed program"
icon=$(key Icon)
for size in "${sizes[@]}"; do
  [ -f "$usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fault "Icon=$icon has no ${size}x${size} picture"
done
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fault "Icon=$icon has no scalable picture"
[ "$(key Name)" = Velorin ] || fault "Name=$(key Name)"
# Even a hint counts: "no registered main category" leaves the entry in a catch-all menu.
validation=$(desktop-file-validate "$desktop" 2>&1) || fault "desktop-file-validate rejects velorin.desktop"
[ -z "$validation" ] || { echo "$validation"; fault "desktop-file-validate complains"; }

# --- The metainfo: valid, named after its id, launching the desktop entry, this version ---
metainfo=$usr/share/metainfo/io.velorin.Velorin.metainfo.xml
grep -q '<id>io.velorin.Velorin</id>' "$metainfo" || fault "metainfo id does not match its file name"
grep -q '<launchable type="desktop-id">velorin.desktop</launchable>' "$metainfo" ||
  fault "metainfo does not launch velorin.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fault "metainfo has no release $version"
# validate-tree also finds the desktop entry the launchable names.
appstreamcli validate-tree --no-net "$usr" || fault "appstreamcli validate-tree fails"
appstreamcli validate --no-net "$metainfo" >/dev/null || fault "appstreamcli validate fails"

# --- The installed program starts and stays up until stopped ---
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch/config timeout 5 "$usr/bin/velorin" >"$scratch/run.log" 2>&1
status=$?
[ $status -eq 124 ] || { cat "$scratch/run.log"; fault "installed velorin ended by itself with status $status"; }

# --- The package ---
if cpack --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1; then
  deb=$(ls "$scratch"/deb/velorin_"$version"-*.deb 2>/dev/null | head -1)
  if [ -z "$deb" ]; then
    fault "cpack made no velorin_${version}-*.deb: $(ls "$scratch/deb")"
  else
    [ "$(dpkg-deb -f "$deb" Package)" = velorin ] || fault "package name $(dpkg-deb -f "$deb" Package)"
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
      [[ $depends == *"$library "* ]] || fault "Depends lacks $library: $depends"
    done
    # The package holds exactly the files the install puts under the prefix.
    packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
    [ "$packaged" = "$wanted" ] || fault "packaged files differ from the list:
$(diff <(echo "$wanted") <(echo "$packaged"))"
  fi
else
  cat "$scratch/cpack.log"; fault "cpack failed"
fi

[ $faults -eq 0 ] && echo "install tree and package: all checks pass"
exit $((faults > 0))
