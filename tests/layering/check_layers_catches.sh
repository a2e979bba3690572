#!/usr/bin/env bash
# The layer check on small made-up trees: a clean tree passes, and each kind of wrong include is named.
#   check_layers_catches.sh CHECK_SCRIPT
set -uo pipefail
check=${1:?check script}
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
failures=0

# tree NAME FILE=LINE...: a tree with a clean base and the given extra files
tree() {
  local name=$1; shift
  local at=$scratch/$name
  mkdir -p "$at"/src/{jet,ado,vcl/data,vcl/widgets,search,bank,main,app} "$at"/tools/cli
  echo '#include "jet/format.h"' > "$at/src/jet/format.h"
  printf '#include "jet/format.h"\n#include <unicode/ucol.h>\n' > "$at/src/jet/reader.cpp"
  echo '#include "jet/format.h"' > "$at/src/ado/command.cpp"
  echo '#include "ado/command.h"' > "$at/src/vcl/data/dataset.cpp"
  printf '#include "vcl/data/dataset.h"\n#include <QWidget>\n' > "$at/src/vcl/widgets/grid.cpp"
  echo '#include "vcl/widgets/grid.h"' > "$at/src/search/search.cpp"
  printf '#include "search/search.h"\n#include "bank/bank.h"\n' > "$at/src/main/main.cpp"
  echo '#include "cli/help_text.h"' > "$at/tools/main.cpp"
  echo '' > "$at/tools/cli/help_text.h"
  echo '#include "help_text.h"' > "$at/tools/cli/help_text.cpp"
  local entry
  for entry in "$@"; do
    mkdir -p "$at/$(dirname "${entry%%=*}")"
    printf '%s\n' "${entry#*=}" >> "$at/${entry%%=*}"
  done
  echo "$at"
}

expect() {  # expect pass|fail WHAT TREE [TEXT]
  local want=$1 what=$2 at=$3 text=${4:-} output status
  output=$(bash "$check" "$at" 2>&1); status=$?
  if [[ $want == pass && $status != 0 ]] || [[ $want == fail && $status == 0 ]]; then
    echo "FAIL: $what: exit $status"; echo "$output"; failures=$((failures + 1))
  elif [[ -n $text && $output != *"$text"* ]]; then
    echo "FAIL: $what: the message does not name $text"; echo "$output"; failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

expect pass "a tree that keeps its layers" "$(tree clean)"
expect fail "jet including ado" "$(tree up1 'src/jet/page.cpp=#include "ado/command.h"')" "src/jet/page.cpp:1"
expect fail "ado including the component layer" "$(tree up2 'src/ado/x.h=#include "vcl/data/dataset.h"')" "src/ado/x.h:1"
expect fail "data components including widgets" "$(tree up3 'src/vcl/data/y.cpp=#include "vcl/widgets/grid.h"')" "src/vcl/data/y.cpp:1"
expect fail "search including its sibling bank" "$(tree side 'src/search/s.cpp=  #  include "bank/bank.h"')" "src/search/s.cpp:1"
expect fail "the tool including the component layer" "$(tree tool 'tools/cli/z.cpp=#include "vcl/data/dataset.h"')" "tools/cli/z.cpp:1"
expect fail "a path that climbs out" "$(tree climb 'src/ado/q.cpp=#include "../main/main.h"')" "src/ado/q.cpp:1"
expect fail "Qt in the data components" "$(tree qt 'src/vcl/data/w.cpp=#include <QString>')" "src/vcl/data/w.cpp:1"
expect fail "an include from nowhere" "$(tree nowhere 'src/jet/n.cpp=#include "elsewhere/thing.h"')" "src/jet/n.cpp:1"

exit $((failures > 0))
