#!/bin/bash
# Builds the Debian package from the build folder, unpacks it into a scratch root and checks what
# a desktop sees: both programs run from there and print the build's version, the desktop entry,
# metainfo, file types and manual pages pass their validators, the package passes lintian without
# errors. A validator that is not installed is skipped with a note. `cmake --install` into a
# scratch prefix must install the same files as the package.
# Usage: package_test.sh BUILD_DIR VERSION DESKTOP_ID OUTPUT_DIR
set -u
build=$1
version=$2
id=$3
out=$4
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
have() { command -v "$1" >/dev/null 2>&1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/pkg/ostrel_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { cat "$scratch/cpack.log"; echo "FAIL: no package ostrel_${version}_*.deb"; exit 1; }

control=$(dpkg-deb -f "$deb")
for field in "Package: ostrel" "Version: $version" "Section: editors" "Maintainer: " "Description: " "Depends: "; do
  grep -q "^$field" <<<"$control" || fail "control file lacks '$field'"
done
grep -q "^Depends:.*libqt6widgets6" <<<"$control" || fail "Depends lacks the Qt libraries: $(grep ^Depends <<<"$control")"

root=$scratch/root
dpkg -x "$deb" "$root"
expected=(
  usr/bin/ostrel
  usr/bin/ostrel-highlight
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/mime/packages/$id.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/man/man1/ostrel.1.gz
  usr/share/man/man1/ostrel-highlight.1.gz
  usr/share/doc/ostrel/copyright
  usr/share/ostrel/translations/ru.po
)
for size in 16 22 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for f in "${expected[@]}"; do [ -f "$root/$f" ] || fail "package lacks /$f"; done

# Both programs run from the unpacked root and name the same version.
for program in ostrel ostrel-highlight; do
  line=$("$root/usr/bin/$program" --version 2>&1 | head -1)
  [ "$line" = "$program $version" ] || fail "$program --version printed '$line', not '$program $version'"
done

# An install into a prefix holds what the package holds, under that prefix.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
diff <(cd "$root/usr" && find . -type f | sort) <(cd "$prefix" && find . -type f | sort) >"$scratch/diff" ||
  { cat "$scratch/diff"; fail "cmake --install and the package install different files"; }
[ "$("$prefix/bin/ostrel" --version | head -1)" = "ostrel $version" ] || fail "installed ostrel --version"

# The icon as the desktop shows it, at three sizes.
for size in 16 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  cp "$png" "$out/icon_${size}.png"
  if have identify; then
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "icon $size is $(identify -format '%wx%h' "$png")"
  fi
done

if have desktop-file-validate; then
  desktop-file-validate --no-hints "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
else
  echo "skipped: desktop-file-validate not installed"
fi
if have appstreamcli; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$scratch/as.log" 2>&1 ||
    { cat "$scratch/as.log"; fail "appstreamcli validate"; }
else
  echo "skipped: appstreamcli not installed"
fi
if have update-mime-database; then
  mkdir -p "$scratch/mime/packages"
  cp "$root/usr/share/mime/packages/$id.xml" "$scratch/mime/packages/"
  update-mime-database "$scratch/mime" 2>"$scratch/mime.log" || { cat "$scratch/mime.log"; fail "update-mime-database"; }
  for glob in "text/x-form:*.lfm" "text/x-form:*.dfm" "application/x-bat:*.bat" "text/x-ini:*.ini"; do
    grep -qF ":$glob" "$scratch/mime/globs2" || fail "the MIME database lacks $glob"
  done
else
  echo "skipped: update-mime-database not installed"
fi
if have man; then
  for page in ostrel ostrel-highlight; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" \
      >"$out/$page.1.txt" 2>"$scratch/man.err" || fail "man -l $page"
    [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err"; fail "man -l $page warns"; }
    grep -q "ostrel $version" "$out/$page.1.txt" || fail "$page(1) does not name version $version"
  done
else
  echo "skipped: man not installed"
fi
if have lintian; then
  lintian --fail-on error "$deb" >"$out/lintian.txt" 2>&1 || { cat "$out/lintian.txt"; fail "lintian reports errors"; }
  cat "$out/lintian.txt"
else
  echo "skipped: lintian not installed"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "package test passed: $(basename "$deb")"
