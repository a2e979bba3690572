#!/usr/bin/env bash
# tessarin-open under a display: on a data.mdb it becomes the program, running in the bank's folder with
# no error box; on a file of another name it shows a box that says the bank must be named data.mdb, and
# ends with exit code 1 when the box is closed. Screenshots of both go to OUTPUT.
#   launcher_runs.sh TESSARIN_OPEN TESSARIN_BANK OUTPUT
set -uo pipefail
open=$1 bank=$2 output=$3
. "$(dirname "$0")/window_helpers.sh"
command -v import >/dev/null || { echo "SKIP: import (imagemagick) is not installed"; exit 77; }
folder=$(mktemp -d); trap 'rm -rf "$folder"' EXIT
mkdir -p "$output" "$folder/我的 题库" "$folder/elsewhere"
shelf="$folder/我的 题库"
printf '%s\n' '第一题：中国的首都是哪里？' 'Second question about Qt' > "$folder/questions.txt"
"$bank" new "$shelf/data.mdb" && "$bank" import "$shelf/data.mdb" "$folder/questions.txt" >/dev/null \
  || fail "could not make the bank"
cp "$shelf/data.mdb" "$folder/notes.mdb"
cd "$folder/elsewhere"

# A bank named data.mdb: the launcher becomes the program, in the bank's folder.
"$open" "$shelf/data.mdb" 2> stderr.txt &
pid=$!
window=$(wait_for_window 'Tessarinv0.1 powerby Halvorne 20191217 ') || fail "the main window did not appear"
[[ $(readlink "/proc/$pid/cwd") == "$shelf" ]] || fail "the program runs in $(readlink "/proc/$pid/cwd"), not in the bank's folder"
[[ $(basename "$(readlink "/proc/$pid/exe")") == tessarin ]] || fail "the launcher did not become the program"
sleep 1
if xdotool search --onlyvisible --name '^tessarin$' >/dev/null 2>&1; then fail "an error box appeared"; fi
import -window "$window" "$output/window.png" 2>/dev/null
wmctrl -c 'Tessarinv0.1 powerby Halvorne 20191217 '
wait_for_exit "$pid"; status=$?
[[ $status == 0 ]] || { cat stderr.txt >&2; fail "exit code $status after closing the window"; }
echo "data.mdb: the program ran in '$shelf', exit code 0"

# Another name: the box, then exit code 1.
"$open" "$folder/notes.mdb" 2> stderr.txt &
pid=$!
box=$(wait_for_window 'Tessarin') || fail "no box captioned Tessarin appeared"
sleep 0.5
import -window "$box" "$output/box.png" 2>/dev/null
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
wait_for_exit "$pid"; status=$?
[[ $status == 1 ]] || fail "exit code $status after the box, expected 1"
grep -q '只打开名为 data.mdb 的题库' stderr.txt || fail "the refusal is not on standard error: $(cat stderr.txt)"
echo "notes.mdb: the box, exit code 1; screenshots in $output"
