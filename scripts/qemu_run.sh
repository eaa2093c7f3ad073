#!/bin/sh
# Runs a program built for another CPU under qemu-user, with the libraries
# of that CPU's sysroot. The cross build's tests run through it.
#
#   qemu_run.sh QEMU SYSROOT PROGRAM [ARGUMENTS...]
#
# The program is told that it is this script (qemu's -0), and the first
# three arguments are left in the environment: a program that starts itself
# again, as GoogleTest's death tests do, comes back here and so runs under
# qemu too, with only its own arguments.
if [ -z "${UNVEIL_QEMU_PROGRAM:-}" ]; then
    UNVEIL_QEMU=${1:?qemu} UNVEIL_QEMU_SYSROOT=${2:?sysroot}
    UNVEIL_QEMU_PROGRAM=$(cd "$(dirname "${3:?program}")" && pwd)/$(basename "$3")
    export UNVEIL_QEMU UNVEIL_QEMU_SYSROOT UNVEIL_QEMU_PROGRAM
    shift 3
fi
exec "$UNVEIL_QEMU" -L "$UNVEIL_QEMU_SYSROOT" -0 "$0" "$UNVEIL_QEMU_PROGRAM" "$@"
