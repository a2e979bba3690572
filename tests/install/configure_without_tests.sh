#!/usr/bin/env bash
# With BUILD_TESTING off the project configures without looking for GoogleTest or QtTest (GoogleTest is
# made unfindable here), and the build holds the programs and what installs with them, no test or
# benchmark.
#   configure_without_tests.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
build=$(mktemp -d); trap 'rm -rf "$build"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; fail "the project does not configure without the tests"; }
if grep -q '^Qt6Test_DIR:' "$build/CMakeCache.txt"; then fail "QtTest was looked for"; fi
targets=$(cmake --build "$build" --target help | sed -n 's/^\([^ :]*\): .*/\1/p')
for wanted in tessarin tessarin-bank tessarin-open; do
  grep -qx "$wanted" <<<"$targets" || fail "no target $wanted"
done
unwanted=$(grep -E '_test$|^bench-|_qtest$' <<<"$targets" | head -5)
[[ -z $unwanted ]] || fail "test or benchmark targets remain: $unwanted"
[[ ! -f $build/CTestTestfile.cmake ]] || ! grep -q add_test "$build/CTestTestfile.cmake" || fail "ctest has tests"
echo "configured without GoogleTest and QtTest: $(wc -l <<<"$targets") targets, none a test"
