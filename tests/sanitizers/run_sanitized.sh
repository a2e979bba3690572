#!/usr/bin/env bash
# Builds the engine's unit suites (tests/jet and tests/ado) once more, in a folder of their own, with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs them: any memory error, leak or undefined
# behaviour fails the run.
#   run_sanitized.sh SOURCE_DIR BUILD_DIR [COMPILER_LAUNCHER]   (ccache when it is installed)
set -euo pipefail
source_dir=$(cd "${1:?source folder}" && pwd)
build_dir=${2:?build folder}
launcher=${3:-$(command -v ccache || true)}
suites=(jet ado)

flags="-O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
options=(-DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags"
         "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" -DBUILD_TESTING=ON)
[[ -z $launcher ]] || options+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$launcher")
start=$SECONDS
cmake -S "$source_dir" -B "$build_dir" -G Ninja "${options[@]}" >/dev/null

targets=()
for suite in "${suites[@]}"; do
  for src in "$source_dir/tests/$suite"/*_test.cpp; do
    [[ -e $src ]] && targets+=("${suite}_$(basename "$src" .cpp)")
  done
done
cmake --build "$build_dir" --target "${targets[@]}" -j "${TESSARIN_SANITIZED_JOBS:-2}" > "$build_dir/build.log" 2>&1 \
  || { tail -50 "$build_dir/build.log"; echo "FAIL: the sanitized build failed"; exit 1; }
built=$SECONDS

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  if ! "$build_dir/tests/$target" --gtest_brief=1 > "$build_dir/$target.log" 2>&1; then
    tail -60 "$build_dir/$target.log"
    echo "FAIL: $target under the sanitizers"
    status=1
  fi
done
echo "${#targets[@]} suites under AddressSanitizer and UndefinedBehaviorSanitizer: built in $((built - start)) s, ran in $((SECONDS - built)) s"
exit $status
