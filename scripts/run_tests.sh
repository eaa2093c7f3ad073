#!/bin/sh
# Runs the whole test suite on the system's SDL 1.2 and, when that is the
# classic library, once more over sdl12-compat, which `make test` fetched into
# BUILD_DIR/sdl12-compat before (scripts/fetch_sdl12_compat.sh): players have
# either. Fails when either pass fails.
#
#   run_tests.sh BUILD_DIR JOBS
set -u

BUILD=$(cd "${1:?build directory}" && pwd) || exit 1
JOBS=${2:-2}
HERE=$(cd "$(dirname "$0")" && pwd)
cd "$BUILD" || exit 1

. "$HERE/test_pass.sh"   # pass, note

system=$(./tests/sdl_probe | head -n1) || { echo "cannot run tests/sdl_probe"; exit 1; }
case $system in
sdl12-compat*)
    pass "pass 1 of 1: the system's SDL 1.2, $system (no second flavour to try)" sdl12-compat
    ;;
*)
    pass "pass 1 of 2: the system's SDL 1.2, $system" classic
    compat="$BUILD/sdl12-compat"
    [ -e "$compat/libSDL-1.2.so.0" ] ||
        { echo "no sdl12-compat in $compat for the second pass: make test fetches it first"; exit 1; }
    LD_LIBRARY_PATH="$compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    export LD_LIBRARY_PATH
    over=$(./tests/sdl_probe | head -n1)
    case $over in
    sdl12-compat*) ;;
    *) echo "sdl12-compat in $compat does not take effect: the probe runs on $over"; exit 1 ;;
    esac
    # Checks labelled sdl_independent (the package's build and lint, the
    # icons, the stand-ins' checks) would only repeat themselves. -FS keeps
    # ctest from adding the package's build back as the setup of the checks
    # that run the packaged game: they take the package the first pass built.
    pass "pass 2 of 2: $over from $(cat "$compat/PACKAGE"), through LD_LIBRARY_PATH, less the sdl_independent checks" \
        sdl12-compat -LE sdl_independent -FS unveil_deb
    ;;
esac
echo "== summary$summary"
exit $failed
