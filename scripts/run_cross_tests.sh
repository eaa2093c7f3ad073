#!/bin/sh
# Runs the cross build's test programs under qemu-user, each test in a
# process of its own (ctest, through the emulator the toolchain file names),
# first on that CPU's classic SDL 1.2 from the sysroot, then over its
# sdl12-compat; then checks that the generator built for that CPU writes the
# very bytes the host's wrote. Prints the digests the soak, the whole-game
# runs and the particle run reached: the tests assert the stored (x86-64)
# values.
#
#   run_cross_tests.sh BUILD_DIR ARCH JOBS
#
# The soak runs its full 200,000 frames, as on the host (a minute or two
# under qemu); UNVEIL_SOAK_FRAMES=20000 shortens it.
set -u

BUILD=$(cd "${1:?cross build directory}" && pwd) || exit 1
ARCH=${2:?architecture}
JOBS=${3:-2}
HERE=$(cd "$(dirname "$0")" && pwd)
case $ARCH in
arm64) QEMU=qemu-aarch64 ;;
armhf) QEMU=qemu-arm ;;
*) echo "no cross build for $ARCH" >&2; exit 1 ;;
esac
SYSROOT="$BUILD/sysroot"
cd "$BUILD" || exit 1

# What cannot run here, and why: these start a program of the build as a
# child process (the launcher, the game, the generator) or drive a real X
# window, and the kernel starts an ARM program only through a binfmt_misc
# registration of qemu, a change to the system this run does not make. They
# run in `make test` on the host. The generator's output is compared below.
#   Launcher.*, Install.*, RealWindow.*: shell scripts that start the build's programs
#   Setup.*: the host's set-up script, the same whatever the CPU
#   GameProgram.*, HostileProgram.*: the real ./game started by the test
#   SoundGenerator.WritesTheSameBytesEveryRun: ./make_assets started by the test
#   Package.*: the host's Debian package, built by CPack and checked by
#     lintian; a package for the handheld's CPU is not made here
LEFT_OUT='^(Launcher|Install|RealWindow|Setup|GameProgram|HostileProgram|Package)\.|^SoundGenerator\.WritesTheSameBytesEveryRun$'

. "$HERE/test_pass.sh"   # pass, note

# emulated_pass LABEL EXPECTED_FLAVOUR: one run of ctest; JUnit output keeps
# each test's own output, for the digests.
emulated_pass() {
    junit="$BUILD/Testing/cross-$2.xml"
    pass "$ARCH, $1" "$2" -E "$LEFT_OUT" --output-junit "$junit"
    grep -o '\(\(soak\|whole game\): logic\|particles: pool\) digest[^&<]*' "$junit" | sed "s/^/$ARCH, $2: /"
}

probe() {
    "$HERE/qemu_run.sh" "$QEMU" "$SYSROOT" tests/sdl_probe | head -n1
}

classic=$(probe) || { echo "cannot run tests/sdl_probe under $QEMU"; exit 1; }
emulated_pass "the sysroot's SDL 1.2, $classic" classic

QEMU_SET_ENV="LD_LIBRARY_PATH=$BUILD/sdl12-compat"
export QEMU_SET_ENV
over=$(probe)
case $over in
sdl12-compat*) emulated_pass "$over from $(cat sdl12-compat/PACKAGE), through LD_LIBRARY_PATH" sdl12-compat ;;
*) note "sdl12-compat in $BUILD/sdl12-compat does not take effect: the probe runs on $over"; failed=1 ;;
esac
unset QEMU_SET_ENV

# The data do not depend on the CPU: the generator built for it, run under
# qemu, writes what the host's generator wrote into this build.
echo "== $ARCH, the generator"
data=$(mktemp -d "${TMPDIR:-/tmp}/unveil-cross-data.XXXXXX") || exit 1
if "$HERE/qemu_run.sh" "$QEMU" "$SYSROOT" ./make_assets "$data" >/dev/null &&
    diff -r gfx "$data/gfx" && diff -r sound "$data/sound" && diff -r icons "$data/icons"; then
    note "$ARCH, the generator: the same bytes as the host's ($(find "$data" -type f | wc -l) files)"
else
    note "$ARCH, the generator: FAILED, its data differ from the host's"
    failed=1
fi
rm -rf "$data"

echo "== left out under emulation (run on the host by make test): $LEFT_OUT"
echo "== summary$summary"
exit $failed
