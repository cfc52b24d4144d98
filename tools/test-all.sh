#!/usr/bin/env bash
# Configures, builds and runs every test suite of the project: the release
# build; the same suites under AddressSanitizer, LeakSanitizer and UBSan;
# the fuzz build (its tests replay each seed corpus) and each fuzz target
# for FUZZ_SECONDS (default 60); and the 32-bit Windows build with its tests
# under wine; and the packages users install (tools/package.sh), tested
# as a user meets them. A stage whose tools are missing is skipped with a
# note, except under CI, where it fails the run.
#
# Every stage runs, whatever an earlier one did, and the run ends with a
# line a stage (its tests passed and failed, as ctest counted them, and the
# fuzzers run), then a last line "N passed, N failed": the tests and fuzzers
# of every stage, where a stage that failed without a failed test or fuzzer
# to show for it (a build error, a stage CI needs skipped) counts as one
# failed. The exit status is 1 when any stage failed.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
stage_lines=()
total_passed=0
total_failed=0
status=0

# The counts in a stage's log: "PASSED FAILED" of its tests, from ctest's
# summary lines ("100% tests passed, 0 tests failed out of 523") and the
# package checks' line ("packages: 6 passed, 0 failed"), then of its
# fuzzers, from fuzz_stage's line ("fuzzers: 6 run, 0 failed").
counts_in() { # counts_in LOG
  awk '
    /^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$/ {
      tests_failed += $4; tests_passed += $9 - $4
    }
    /^packages: [0-9]+ passed, [0-9]+ failed$/ { tests_passed += $2; tests_failed += $4 }
    /^fuzzers: [0-9]+ run, [0-9]+ failed$/ { fuzzers_run += $2; fuzzers_failed += $4 }
    END { print tests_passed + 0, tests_failed + 0, fuzzers_run + 0, fuzzers_failed + 0 }
  ' "$1"
}

# Adds a stage's line to the summary, and its counts to the totals.
record() { # record NAME LINE PASSED FAILED STAGE_FAILED
  local failed=$4
  stage_lines+=("$1: $2")
  if [ "$5" = true ]; then
    status=1
    [ "$failed" -gt 0 ] || failed=1
  fi
  total_passed=$((total_passed + $3))
  total_failed=$((total_failed + failed))
}

run_stage() { # run_stage NAME COMMAND...
  local name=$1 log="$logs/$1.log" stage_status=0
  shift
  "$@" 2>&1 | tee "$log" || stage_status=$?
  local tests_passed tests_failed fuzzers_run fuzzers_failed
  read -r tests_passed tests_failed fuzzers_run fuzzers_failed < <(counts_in "$log")
  local line="$tests_passed tests passed, $tests_failed failed" stage_failed=false
  if [ "$fuzzers_run" -gt 0 ]; then
    line+="; $fuzzers_run fuzzers run, $fuzzers_failed failed"
  fi
  if [ "$stage_status" -ne 0 ]; then
    line+="; the stage failed (exit status $stage_status)"
    stage_failed=true
  fi
  record "$name" "$line" $((tests_passed + fuzzers_run - fuzzers_failed)) \
    $((tests_failed + fuzzers_failed)) "$stage_failed"
}

skip() { # skip STAGE REASON
  echo "NOTE: $1 stage skipped: $2" >&2
  if [ "${CI:-}" = "true" ]; then
    echo "test-all.sh: CI needs the $1 stage; failing (.ci/run installs what it needs)" >&2
    record "$1" "skipped, which fails CI: $2" 0 0 true
  else
    record "$1" "skipped: $2" 0 0 false
  fi
}

can_link_libfuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe linked=0
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || linked=1
  rm -rf "$probe"
  return "$linked"
}

fuzz_stage() {
  # Run where errexit does not hold (in run_stage's list), so each failure
  # is returned by hand.
  cmake --workflow --preset fuzz || return
  local run=0 failed=0 seeds
  for seeds in fuzz/corpus/*/; do
    run=$((run + 1))
    tools/fuzz.sh "$(basename "$seeds")" "${FUZZ_SECONDS:-60}" || failed=$((failed + 1))
  done
  echo "fuzzers: $run run, $failed failed"
  [ "$failed" -eq 0 ]
}

# The Windows stage needs the MinGW-w64 cross compiler, wine and the
# GoogleTest source, which it builds with the cross compiler.
win32_missing() {
  local tool missing=()
  for tool in i686-w64-mingw32-g++-posix wine wineserver; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(/usr/src/googletest)
  echo "${missing[*]}"
}

run_stage release cmake --workflow --preset release
run_stage asan cmake --workflow --preset asan

if can_link_libfuzzer; then
  run_stage fuzz fuzz_stage
else
  skip fuzz "clang++ cannot link -fsanitize=fuzzer (Debian: clang libclang-rt-14-dev)"
fi

missing=$(win32_missing)
if [ -z "$missing" ]; then
  run_stage win32 cmake --workflow --preset win32
else
  skip win32 "missing $missing (Debian: g++-mingw-w64-i686 wine wine32:i386 googletest)"
fi

# The packages users install, the .deb and the Windows zip, made by
# tools/package.sh and tested as a user meets them. Beside the win32
# stage's tools they need Debian's packaging tools and man.
package_stage() {
  local packages
  packages=$(tools/package.sh | tail -n 2) || return
  # shellcheck disable=SC2086 # two paths without spaces
  tests/package/check_packages.sh $packages
}

package_missing=$(win32_missing)
for tool in dpkg-shlibdeps lintian man unzip; do
  command -v "$tool" >/dev/null 2>&1 || package_missing+=" $tool"
done
if [ -z "${package_missing// /}" ]; then
  run_stage package package_stage
else
  skip package "missing$package_missing (Debian: dpkg-dev lintian man-db unzip)"
fi

echo
printf '%s\n' "${stage_lines[@]}"
echo "$total_passed passed, $total_failed failed"
exit "$status"
