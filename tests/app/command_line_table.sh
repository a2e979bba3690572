#!/usr/bin/env bash
# The programs' command lines as a table: arguments, exit code, standard output, standard error. The
# window takes no arguments: apart from --help and --version, any argument (Qt's own too) leaves it as
# it is without one; here, with no display, that is exit code 1 and the same one line.
#   command_line_table.sh TESSARIN TESSARIN_BANK TESSARIN_OPEN VERSION
set -uo pipefail
tessarin=$1 bank=$2 open=$3 version=$4
folder=$(mktemp -d); trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir -m 700 runtime
failures=0

# run PROGRAM ARGS...: sets status, out, err; no display, the X11 platform asked for
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$folder/runtime" QT_QPA_PLATFORM=xcb \
    timeout 30 "$@" > out.txt 2> err.txt
  status=$?
  out=$(cat out.txt) err=$(cat err.txt)
}

# row PROGRAM "ARGS" EXIT STDOUT STDERR: STDOUT and STDERR are glob patterns ('' for nothing)
row() {
  local program=$1 arguments=$2 exit=$3 stdout=$4 stderr=$5
  local -a words=()
  read -r -a words <<<"$arguments"
  run "$program" "${words[@]}"
  local name="$(basename "$program") $arguments"
  if [[ $status != "$exit" ]]; then
    echo "FAIL: $name: exit code $status, expected $exit"; failures=$((failures + 1))
  elif [[ $out != $stdout ]]; then
    echo "FAIL: $name: standard output '$out' is not '$stdout'"; failures=$((failures + 1))
  elif [[ $err != $stderr ]]; then
    echo "FAIL: $name: standard error '$err' is not '$stderr'"; failures=$((failures + 1))
  else
    echo "ok: $name -> $exit"
  fi
}

run "$tessarin"
[[ $status == 1 && $err == *"cannot be built"* ]] || { echo "FAIL: without a display: exit $status, '$err'"; exit 1; }
no_display=$err

#   program      arguments                exit  standard output                       standard error
row "$tessarin"  "--version"               0    "tessarin $version"                    ''
row "$tessarin"  "--help"                  0    "Usage: tessarin [--help | --version]*" ''
row "$tessarin"  "--version --help"        0    "tessarin $version"                    ''
row "$tessarin"  "--bogus"                 1    ''                                     "$no_display"
row "$tessarin"  "-v"                      1    ''                                     "$no_display"
row "$tessarin"  "-h"                      1    ''                                     "$no_display"
row "$tessarin"  "data.mdb"                1    ''                                     "$no_display"
row "$tessarin"  "-platform offscreen"     1    ''                                     "$no_display"
row "$tessarin"  "-reverse"                1    ''                                     "$no_display"
row "$tessarin"  "--help=all"              1    ''                                     "$no_display"
row "$bank"      "--version"               0    "tessarin-bank $version"               ''
row "$bank"      "--help"                  0    "usage: tessarin-bank COMMAND*"        ''
row "$open"      "--version"               0    "tessarin-open $version"               ''
row "$open"      "--help"                  0    "Usage: tessarin-open FILE*"           ''
row "$open"      "notes.mdb"               1    ''                                     "tessarin-open: Tessarin 只打开名为 data.mdb 的题库，“notes.mdb” 不能直接打开。*"
row "$open"      ""                        1    ''                                     "tessarin-open: 没有指定题库文件。*"

exit $((failures > 0))
