#!/bin/sh
# Prints the flags that make Debian's cross compiler take the C library from
# a sysroot of another Debian release rather than its own: the compiler
# searches its own glibc headers, start files and libc.so before any
# sysroot's, so these name the sysroot's in their place. libstdc++ and libgcc
# stay the compiler's, linked statically: the older release's would lack the
# symbol versions the compiler's headers ask for. The compile flags also
# force-include cmake/glibc_floor.h, which keeps the maths functions at
# their oldest versions (the port's glibc floor lies below the sysroot's).
#
#   sysroot_libc_flags.sh TRIPLET SYSROOT c|c++|link
set -e
TRIPLET=${1:?target triplet}
SYSROOT=${2:?sysroot}
libc_includes="-isystem $SYSROOT/usr/include/$TRIPLET -isystem $SYSROOT/usr/include"
floor="-include $(cd "$(dirname "$0")/../cmake" && pwd)/glibc_floor.h"
case ${3:?c, c++ or link} in
c)
    echo "-nostdinc -isystem $("$TRIPLET-gcc" -print-file-name=include) $libc_includes $floor"
    ;;
c++)
    # The C++ headers first, then the compiler's own, then the C library's:
    # the order #include_next relies on.
    cxx=$("$TRIPLET-g++" -x c++ -E -v /dev/null 2>&1 >/dev/null |
        sed -n '/^#include <...> search starts/,/^End of search/p' | grep '/c++/' |
        while read -r dir; do printf -- '-isystem %s ' "$(realpath "$dir")"; done)
    [ -n "$cxx" ] || { echo "no C++ headers found for $TRIPLET-g++" >&2; exit 1; }
    echo "-nostdinc $cxx-isystem $("$TRIPLET-gcc" -print-file-name=include) $libc_includes $floor"
    ;;
link)
    # -B comes before the compiler's own directories, for crt1.o and libc.so;
    # the sysroot leads libc.so's own paths there.
    echo "--sysroot=$SYSROOT -B$SYSROOT/usr/lib/$TRIPLET/ -static-libstdc++ -static-libgcc"
    ;;
*) echo "c, c++ or link, not $3" >&2; exit 1 ;;
esac
