#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION SCRATCH_DIR SOURCE_DIR
#
# Installs BUILD_DIR with prefix /usr into SCRATCH_DIR/root (as a package would),
# checks what landed there and starts it; checks that debian/copyright declares
# what .reuse/dep5 and LICENSE do, and the licences of SOURCE_DIR with 'reuse lint'.
# Prints every fault, fails if any. check_package.sh builds and checks the package.
set -uo pipefail
build=$1 version=$2 scratch=$3 source=$4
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
          share/icons/hicolor/scalable/apps/velorin.svg
          share/man/man1/velorin.1.gz)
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
grep -q '<project_license>MIT</project_license>' "$metainfo" || fault "metainfo has no project_license MIT"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fault "metainfo has no OARS content_rating"
# Each screenshot image is one of the source tree's pictures, at the size it states,
# and each screenshot has a caption.
images=$(sed -n 's|.*<image [^>]*width="\([0-9]*\)" height="\([0-9]*\)"[^>]*>https://velorin\.io/\([^<]*\)</image>.*|\3 \1x\2|p' "$metainfo")
[ -n "$images" ] || fault "metainfo has no screenshot images under https://velorin.io/"
while read -r path size; do
  [ -n "$path" ] || continue
  if [ -f "$source/$path" ]; then
    actual=$(png_size "$source/$path")
    [ "$actual" = "$size" ] || fault "screenshot $path is $actual, the metainfo says $size"
  else
    fault "screenshot $path is not in the source tree"
  fi
done <<<"$images"
[ "$(grep -c '<screenshot[ >]' "$metainfo")" = "$(grep -c '<caption>' "$metainfo")" ] ||
  fault "a screenshot has no caption"
# validate-tree also finds the desktop entry the launchable names. Pedantic hints
# are printed; only warnings and errors fail.
appstreamcli validate-tree --no-net "$usr" || fault "appstreamcli validate-tree fails"
appstreamcli validate --pedantic --no-net "$metainfo" || fault "appstreamcli validate --pedantic fails"

# --- The manual page: gzipped, clean for man, this version, the options and settings ---
manpage=$usr/share/man/man1/velorin.1.gz
if gzip -t "$manpage" 2>/dev/null; then
  zcat "$manpage" | grep -q "^\.TH VELORIN 1 .*\"Velorin $version\"" || fault "manual page is not of Velorin $version"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; fault "man warns about the manual page"; }
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manpage" 2>/dev/null)
  for word in -h --help --version -session '${XDG_CONFIG_HOME:-$HOME/.config}/Velorin.ini' \
              '[Fuentes]' Fuente Tamanio Color Negrita Italica '[Color]' '[Opciones]' Logotipo \
              AnchoVentana AltoVentana QT_QPA_PLATFORM QT_SCALE_FACTOR F2 F3 F10 Ctrl+O Ctrl+V; do
    grep -qF -- "$word" <<<"$text" || fault "manual page does not mention $word"
  done
else
  fault "$manpage is not gzip"
fi

# --- debian/copyright: the machine-readable form of .reuse/dep5 and LICENSE ---
# dep5's paragraphs, then MIT's text as LICENSE has it after its copyright line
# (indented, "." for a blank line), then CC0-1.0 from Debian's common licences.
copyright=$source/debian/copyright
[ "$(head -c "$(wc -c <"$source/.reuse/dep5")" "$copyright")" = "$(cat "$source/.reuse/dep5")" ] ||
  fault "debian/copyright does not start with .reuse/dep5"
mit=$(awk -v RS= '/^License: MIT\n/' "$copyright" | sed '1d;s/^ //;s/^\.$//')
[ "$mit" = "$(sed '1,/^Copyright (c)/d' "$source/LICENSE" | sed '/./,$!d')" ] ||
  fault "debian/copyright's MIT text is not LICENSE's"
grep -qx 'License: CC0-1.0' "$copyright" || fault "debian/copyright has no CC0-1.0 licence paragraph"

# --- The installed program starts and stays up until stopped ---
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch/config timeout 5 "$usr/bin/velorin" >"$scratch/run.log" 2>&1
status=$?
[ $status -eq 124 ] || { cat "$scratch/run.log"; fault "installed velorin ended by itself with status $status"; }

# --- Every source file's copyright and licence declared (REUSE) ---
# Checked on a copy of the checkout's files, tracked or new but not ignored, so that
# a build folder inside the tree is not taken for source.
if command -v reuse >/dev/null; then
  tree=$scratch/reuse-tree
  mkdir -p "$tree"
  if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    inside=$(realpath --relative-to="$source" "$build")
    git -C "$source" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        [[ $inside != ..* && $file == "$inside"/* ]] || [ ! -f "$source/$file" ] || printf '%s\0' "$file"
      done | tar -C "$source" --null -T - -cf - | tar -C "$tree" -xf -
  else
    tar -C "$source" --exclude="./$(realpath --relative-to="$source" "$build")" -cf - . | tar -C "$tree" -xf -
  fi
  reuse --root "$tree" lint >"$scratch/reuse.log" 2>&1 || { cat "$scratch/reuse.log"; fault "reuse lint fails"; }
else
  echo "SKIP: reuse is not installed (scripts/deps.sh installs it); the licences are not checked"
fi

[ $faults -eq 0 ] && echo "install tree: all checks pass"
exit $((faults > 0))
