# shellcheck shell=sh disable=SC2034 # read by the scripts that source it
# The handheld port's facts, in one place. Sourced by the build scripts, the
# zip's layout and the port's tests; cmake/cpu_facts.cmake reads the CPU
# table for the toolchain files. Plain NAME=value lines and the table below,
# so that both can read it. Set PORT_FACTS to this file's path first:
#
#   PORT_FACTS=.../scripts/port_facts.sh; . "$PORT_FACTS"

# No program or library of the port may need a glibc symbol version newer
# than this: ArkOS and its forks, the oldest firmwares served, have 2.30.
PORT_GLIBC_FLOOR=2.28

# Debian 11: the C library everything is built against (glibc 2.31, whose
# newer maths versions cmake/glibc_floor.h steps around), and the old
# firmware's stand-in in the tests.
PORT_OLD_SUITE=bullseye
# Debian 12: SDL_mixer 1.2's and libmikmod's sources (the desktop build's
# very versions), and the current firmware's stand-in.
PORT_NEW_SUITE=bookworm
# sdl12-compat's source: 1.2.68 is served for this release (and its
# backports), not for Debian 12 itself.
PORT_COMPAT_SUITE=trixie
PORT_COMPAT_VERSION=1.2.68

# The CPUs in the zip (Debian's names), and those built only as a cross
# build (make cross): the framework runs aarch64 on every ARM device it
# serves, so armhf stays out of the zip.
PORT_ZIP_CPUS="arm64 amd64"

# The libraries the port carries for each CPU, in libs.<cpu>/; everything
# else a program of the port loads is the firmware's: glibc (libc, libm,
# libdl, libpthread) and SDL2, which sdl12-compat loads itself.
PORT_LIBS="libSDL-1.2.so.0 libSDL_mixer-1.2.so.0"
PORT_FIRMWARE_LIBS="libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 libSDL2-2.0.so.0"

# Debian's CPU name, the framework's DEVICE_ARCH, the GNU triplet, qemu-user's
# program and readelf's name of the machine.
# cpu arm64 aarch64 aarch64-linux-gnu qemu-aarch64 AArch64
# cpu armhf armhf arm-linux-gnueabihf qemu-arm ARM
# cpu amd64 x86_64 x86_64-linux-gnu qemu-x86_64 X86-64

# cpu_fact CPU FIELD: one column of the table above for a CPU given by
# Debian's name or the framework's; FIELD is debian, device, triplet, qemu or
# machine.
cpu_fact() {
    case $2 in
    debian) column=3 ;;
    device) column=4 ;;
    triplet) column=5 ;;
    qemu) column=6 ;;
    machine) column=7 ;;
    *) echo "cpu_fact: no field $2" >&2; return 1 ;;
    esac
    fact=$(awk -v cpu="$1" -v n="$column" '$1 == "#" && $2 == "cpu" && ($3 == cpu || $4 == cpu) { print $n }' \
        "$PORT_FACTS")
    [ -n "$fact" ] || { echo "cpu_fact: no CPU $1 in $PORT_FACTS" >&2; return 1; }
    echo "$fact"
}
