#!/usr/bin/env bash
# What `cmake --install` puts into a prefix, checked one way per call:
#   check_install.sh files|desktop|metainfo|man BUILD_DIR EXPECTED_FILES
#   files     the prefix holds exactly the expected files, programs executable, the rest not
#   desktop   desktop-file-validate passes on both desktop entries (skipped without it)
#   metainfo  appstreamcli validate passes on the AppStream metadata (skipped without it)
#   man       each man page renders without a warning from man/groff (skipped without man)
set -uo pipefail
mode=$1 build=$2 expected=$3
prefix=$(mktemp -d); trap 'rm -rf "$prefix"' EXIT
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

case $mode in
files)
  found=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  wanted=$(LC_ALL=C sort "$expected")
  if [[ $found != "$wanted" ]]; then
    diff <(echo "$wanted") <(echo "$found") | sed 's/^</missing:/; s/^>/unexpected:/' | grep -E '^(missing|unexpected)'
    fail "the installed files differ from $expected"
  fi
  while IFS= read -r file; do
    if [[ $file == bin/* ]]; then
      [[ $(stat -c %a "$prefix/$file") == 755 ]] || fail "$file is not mode 755"
    else
      [[ $(stat -c %a "$prefix/$file") == 644 ]] || fail "$file is not mode 644"
    fi
  done <<<"$found"
  echo "exactly the $(wc -l <<<"$found") expected files"
  ;;
desktop)
  command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is not installed"
  for entry in "$prefix"/share/applications/*.desktop; do
    report=$(desktop-file-validate "$entry" 2>&1) || fail "$(basename "$entry"): $report"
    [[ -z $report ]] || fail "$(basename "$entry"): $report"
    echo "$(basename "$entry"): valid"
  done
  ;;
metainfo)
  command -v appstreamcli >/dev/null || skip "appstreamcli is not installed"
  appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
  ;;
man)
  command -v man >/dev/null || skip "man is not installed"
  for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
    grep -q -- '--version' <<<"$text" || fail "$(basename "$page") does not show --version"
    echo "$(basename "$page"): renders, $(wc -l <<<"$text") lines"
  done
  ;;
*) fail "unknown mode $mode" ;;
esac
