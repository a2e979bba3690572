#!/usr/bin/env bash
# Checks that every source folder includes only headers of its own layer and of the layers below it:
#   app > main > search, bank > vcl (widgets > data) > ado > jet;  tools > ado > jet
# and that no layer below the widgets includes Qt. Prints each offending line and exits 1.
#   check_layers.sh SOURCE_ROOT
set -euo pipefail
root=$(cd "${1:?source root}" && pwd)

# folder (relative to the root) and the layers its quoted includes may name
rules=(
  "src/jet:jet"
  "src/ado:ado jet"
  "src/vcl/data:vcl/data ado jet"
  "src/vcl/widgets:vcl ado jet"
  "src/search:search vcl ado jet"
  "src/bank:bank vcl ado jet"
  "src/main:main search bank vcl ado jet"
  "src/app:app main search bank vcl ado jet"
  "tools:ado jet"
)
# folders in which Qt is not used
no_qt=(src/jet src/ado src/vcl/data tools)
layers=" app main search bank vcl ado jet "

status=0
complain() { echo "$1: $2"; status=1; }

allowed() {  # allowed INCLUDE "LAYERS..."
  local include=$1 allowedLayers=$2 layer
  for layer in $allowedLayers; do
    [[ $include == "$layer"/* ]] && return 0
  done
  return 1
}

for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowedLayers=${rule#*:}
  [[ -d $root/$folder ]] || continue
  include_line='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
  while IFS= read -r hit; do
    [[ $hit =~ $include_line ]] || continue
    file=${BASH_REMATCH[1]} number=${BASH_REMATCH[2]} include=${BASH_REMATCH[3]}
    where=${file#"$root"/}:$number
    if [[ $include == *..* ]]; then
      complain "$where" "\"$include\" climbs out of its folder"
    elif [[ $layers == *" ${include%%/*} "* ]]; then
      allowed "$include" "$allowedLayers" || complain "$where" "\"$include\" is from a layer above or beside $folder"
    elif [[ ! -e ${file%/*}/$include && ! -e $root/$folder/$include ]]; then
      complain "$where" "\"$include\" is in no folder $folder may use"
    fi
  done < <(grep -rn --include='*.h' --include='*.hpp' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$folder" || true)
done

for folder in "${no_qt[@]}"; do
  [[ -d $root/$folder ]] || continue
  while IFS= read -r hit; do
    complain "${hit#"$root"/}" "Qt below the widgets"
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]' "$root/$folder" | cut -d: -f1,2 || true)
done

[[ $status == 0 ]] && echo "every folder includes only its own layer and those below it"
exit $status
