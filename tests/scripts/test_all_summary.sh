#!/bin/sh
# test_all_summary.sh SOURCE_DIR
#
# Runs a copy of tools/test-all.sh over stand-ins for cmake, clang++ and
# tools/fuzz.sh that act out passing stages, failing tests, a failing
# fuzzer and a build that fails, and fails unless the script runs every
# stage, ends with a line a stage and the totals, and exits with status 1.
# The Windows and package stages' stand-ins run no test, so that the totals
# are the same whether their tools are installed here or the stages are
# skipped.
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$work/tools" "$work/stubs" "$work/fuzz/corpus/parser" "$work/fuzz/corpus/reader" \
  "$work/tests/package"
cp "$source_dir/tools/test-all.sh" "$work/tools/"
# cmake --workflow --preset NAME acts out what $STAGE_<NAME> says.
cat >"$work/stubs/cmake" <<'EOF'
#!/bin/sh
eval "what=\${STAGE_$3:-silent}"
case $what in
  passes) echo "100% tests passed, 0 tests failed out of 3" ;;
  tests_fail)
    echo "67% tests passed, 1 tests failed out of 3"
    exit 8
    ;;
  build_fails)
    echo "ninja: build stopped: subcommand failed."
    exit 1
    ;;
esac
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/stubs/clang++"
printf '#!/bin/sh\necho "fuzzing $1"\n[ "$1" != "${FAILING_FUZZER:-}" ]\n' >"$work/tools/fuzz.sh"
printf '#!/bin/sh\necho a.deb\necho a.zip\n' >"$work/tools/package.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/tests/package/check_packages.sh"
chmod +x "$work/stubs/cmake" "$work/stubs/clang++" "$work/tools/fuzz.sh" "$work/tools/package.sh" \
  "$work/tests/package/check_packages.sh"

# run_script EXPECTED_STATUS EXPECTED_LAST_LINES (the summary but the
# Windows and package stages' lines) VARIABLE=VALUE...
run_script() {
  expected_status=$1 expected=$2
  shift 2
  env CI=false PATH="$work/stubs:$PATH" "$@" bash "$work/tools/test-all.sh" \
    >"$work/out" 2>&1
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status, not $expected_status"
  summary=$(tail -n 6 "$work/out" | grep -v -e '^win32: ' -e '^package: ')
  [ "$summary" = "$expected" ] || fail "the summary is
$summary
not
$expected
after:
$(cat "$work/out")"
}

run_script 1 "release: 3 tests passed, 0 failed
asan: 2 tests passed, 1 failed; the stage failed (exit status 8)
fuzz: 3 tests passed, 0 failed; 2 fuzzers run, 1 failed; the stage failed (exit status 1)
9 passed, 2 failed" \
  STAGE_release=passes STAGE_asan=tests_fail STAGE_fuzz=passes FAILING_FUZZER=reader

# A stage that fails before its tests counts as one failed.
run_script 1 "release: 0 tests passed, 0 failed; the stage failed (exit status 1)
asan: 3 tests passed, 0 failed
fuzz: 3 tests passed, 0 failed; 2 fuzzers run, 0 failed
8 passed, 1 failed" \
  STAGE_release=build_fails STAGE_asan=passes STAGE_fuzz=passes

run_script 0 "release: 3 tests passed, 0 failed
asan: 3 tests passed, 0 failed
fuzz: 3 tests passed, 0 failed; 2 fuzzers run, 0 failed
11 passed, 0 failed" \
  STAGE_release=passes STAGE_asan=passes STAGE_fuzz=passes

[ "$failures" -eq 0 ]
