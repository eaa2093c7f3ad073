# shellcheck shell=sh
# Sourced by run_tests.sh and run_cross_tests.sh: runs of ctest in the current
# directory, each noted in a summary. The caller sets JOBS.
#
#   pass LABEL EXPECTED_FLAVOUR [CTEST_ARGS...]   one run, the flavour checked by a test
#   note LINE                                     a line of the summary
# Afterwards $summary holds the lines and $failed is 1 when a run failed.

summary=""
failed=0

note() {
    summary="$summary
$1"
}

pass() {
    pass_label=$1
    pass_flavour=$2
    shift 2
    echo "== $pass_label"
    if UNVEIL_EXPECT_SDL="$pass_flavour" ctest --output-on-failure -j"$JOBS" "$@"; then
        note "$pass_label: passed"
    else
        note "$pass_label: FAILED"
        # shellcheck disable=SC2034  # read by the script that sources this one
        failed=1
    fi
}
