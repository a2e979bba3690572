#!/usr/bin/env bash
# Builds the two programs (nothing else), imports the demo questions into build/demo/data.mdb and
# starts the program there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" --programs
# A first configuration leaves the tests out; one that scripts/test.sh made stays as it is.
testing=()
[[ -f $here/build/CMakeCache.txt ]] || testing=(-DBUILD_TESTING=OFF)
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target tessarin tessarin-bank
demo="$here/build/demo"
mkdir -p "$demo"
if [[ ! -f $demo/data.mdb ]]; then
  "$here/build/tools/tessarin-bank" new "$demo/data.mdb"
  "$here/build/tools/tessarin-bank" import "$demo/data.mdb" "$here/demo/questions.txt"
fi
cd "$demo"
exec "$here/build/src/app/tessarin"
