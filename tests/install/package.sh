#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from the build folder: its name, its files (the
# installed ones under /usr), both programs stripped, its fields, and lintian's verdict where lintian
# is installed.
#   package.sh BUILD_DIR EXPECTED_FILES VERSION
set -uo pipefail
build=$1 expected=$2 version=$3
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$out/tessarin_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(cd "$out" && ls ./*.deb)"
echo "made $(basename "$deb"), $(stat -c %s "$deb") bytes"

listing=$(dpkg-deb -c "$deb")
echo "$listing"
found=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sed 's|^\./usr/||' | LC_ALL=C sort)
wanted=$(LC_ALL=C sort "$expected")
if [[ $found != "$wanted" ]]; then
  diff <(echo "$wanted") <(echo "$found") | sed 's/^</missing:/; s/^>/unexpected:/' | grep -E '^(missing|unexpected)'
  fail "the package's files differ from $expected under /usr"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tessarin ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Recommends) == "fonts-arphic-uming | fonts-noto-cjk" ]] || fail "Recommends: $(field Recommends)"
[[ $(field Suggests) == "fcitx5-frontend-qt6" ]] || fail "Suggests: $(field Suggests)"
depends=$(field Depends)
for library in libc6 'libstdc\+\+6' libqt6widgets6 libqt6gui6 libqt6core6 'libicu[0-9]'; do
  grep -Eq "(^|, )$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "Depends: $depends"

dpkg-deb -x "$deb" "$out/root"
for program in tessarin tessarin-bank tessarin-open; do
  sections=$(readelf -S -W "$out/root/usr/bin/$program") || fail "$program is not an ELF file"
  if grep -Eq '\.(symtab|debug_info)' <<<"$sections"; then fail "$program is not stripped"; fi
done
echo "the programs are stripped"

if command -v lintian >/dev/null; then
  report=$(lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" 2>&1); status=$?
  echo "$report"
  [[ $status == 0 ]] || fail "lintian reports errors"
  if grep -q '^E:' <<<"$report"; then fail "lintian reports errors"; fi
  echo "lintian: no error"
else
  echo "lintian is not installed: not run"
fi
