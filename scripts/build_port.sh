#!/bin/sh
# Builds what the handheld port carries for one CPU into PORT_BUILD/CPU/stage:
# the game, the libraries a firmware lacks and sdlcheck. Everything is built
# against Debian 11's C library (scripts/port_facts.sh has the releases and
# the glibc floor) and links only glibc; SDL2 is the firmware's:
#
#   sdl12-compat (Debian's source), SDL 1.2 over the firmware's own SDL2,
#     which it loads itself: the firmware's display driver, full screen;
#   SDL_mixer 1.2 (Debian's source) with WAV and MOD alone, MOD through
#     libmikmod (Debian's source, linked in), as the desktop's SDL_mixer
#     plays it, with no sound driver of its own (SDL_mixer feeds it);
#   sdlcheck (pkg/port/sdl_check.c), which asks SDL why a screen cannot be
#     opened, for the launch script's log.
#
# The programs find the libraries in libs.<cpu>/ beside them through their
# run paths ($ORIGIN), whatever the card's path holds. apt runs with a
# configuration of its own under PORT_BUILD/apt; each step is done once and
# kept.
#
#   build_port.sh CPU PORT_BUILD HOST_BUILD     CPU: arm64 or amd64
set -e

CPU=${1:?CPU: arm64 or amd64}
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(dirname "$HERE")
PORT_FACTS="$HERE/port_facts.sh"
# shellcheck source=/dev/null
. "$PORT_FACTS"
TRIPLET=$(cpu_fact "$CPU" triplet)
DEVICE=$(cpu_fact "$CPU" device)
mkdir -p "${2:?port build directory}"
PORT=$(cd "$2" && pwd)
HOST_BUILD=$(cd "${3:?host build directory, with make_assets}" && pwd)
WORK="$PORT/$CPU"
SYSROOT="$WORK/sysroot"
STAGE="$WORK/stage"
mkdir -p "$WORK"
log="$WORK/build.log"
: >"$log"
fail() {
    tail -n 40 "$log" >&2
    echo "$1 (the whole log: $log)" >&2
    exit 1
}
# shellcheck source=/dev/null
. "$HERE/debian_apt.sh"   # apt_for, unpack_debs
JOBS=${JOBS:-2}

# Debian 11's C library for the compiler, and SDL2's headers alone (their
# packages without what they depend on) for sdl12-compat, with the X11
# headers its window-manager header includes.
if [ ! -e "$SYSROOT/.complete" ]; then
    echo "Fetching Debian 11's $CPU C library and SDL2 headers into $SYSROOT"
    apt_for "$CPU" "$PORT_OLD_SUITE" "$PORT/apt/$CPU-$PORT_OLD_SUITE"
    apt-get install -q -y --download-only --no-install-recommends libc6-dev >>"$log" 2>&1 ||
        fail "cannot fetch Debian 11's $CPU C library"
    mkdir -p "$WORK/headers"
    (cd "$WORK/headers" && rm -f ./*.deb && apt-get download -q libsdl2-dev libx11-dev x11proto-dev) >>"$log" 2>&1 ||
        fail "cannot fetch Debian 11's $CPU SDL2 headers"
    rm -rf "$SYSROOT"
    unpack_debs "$SYSROOT" "$PORT/apt/$CPU-$PORT_OLD_SUITE"/archives/*.deb "$WORK/headers"/*.deb
    ls "$PORT/apt/$CPU-$PORT_OLD_SUITE"/archives/*.deb "$WORK/headers"/*.deb | sed 's|.*/||' >"$SYSROOT/.complete"
fi

# Debian's sources with Debian's patches applied, the same for every CPU.
if [ ! -e "$PORT/src/.complete" ]; then
    echo "Fetching Debian's sources of sdl12-compat, SDL_mixer 1.2 and libmikmod into $PORT/src"
    rm -rf "$PORT/src"
    mkdir -p "$PORT/src"
    apt_for "$CPU" "$PORT_COMPAT_SUITE" "$PORT/apt/source-$PORT_COMPAT_SUITE" deb-src
    (cd "$PORT/src" && apt-get source -q "sdl12-compat/$PORT_COMPAT_SUITE") >>"$log" 2>&1 ||
        fail "cannot fetch the source of sdl12-compat from Debian's $PORT_COMPAT_SUITE"
    apt_for "$CPU" "$PORT_NEW_SUITE" "$PORT/apt/source-$PORT_NEW_SUITE" deb-src
    (cd "$PORT/src" && apt-get source -q "sdl-mixer1.2/$PORT_NEW_SUITE" "libmikmod/$PORT_NEW_SUITE") >>"$log" 2>&1 ||
        fail "cannot fetch the sources of sdl-mixer1.2 and libmikmod"
    [ -d "$PORT/src/sdl12-compat-$PORT_COMPAT_VERSION" ] ||
        fail "Debian's $PORT_COMPAT_SUITE has another sdl12-compat than $PORT_COMPAT_VERSION: $(ls "$PORT/src")"
    ls "$PORT/src" >"$PORT/src/.complete"
fi
COMPAT_SRC="$PORT/src/sdl12-compat-$PORT_COMPAT_VERSION"
MIXER_SRC=$(find "$PORT/src" -maxdepth 1 -type d -name 'sdl-mixer1.2-*')
MIKMOD_SRC=$(find "$PORT/src" -maxdepth 1 -type d -name 'libmikmod-*')

CFLAGS_LIBC=$(sh "$HERE/sysroot_libc_flags.sh" "$TRIPLET" "$SYSROOT" c)
LINK_LIBC=$(sh "$HERE/sysroot_libc_flags.sh" "$TRIPLET" "$SYSROOT" link)
CC="$TRIPLET-gcc"
OPT="-O2 -g -ffile-prefix-map=$PORT=."
# Each library finds the others beside it; DT_RPATH, unlike DT_RUNPATH,
# also comes before a firmware's LD_LIBRARY_PATH.
OWN_DIR='-Wl,--disable-new-dtags -Wl,-rpath,$ORIGIN'
mkdir -p "$STAGE/libs" "$SYSROOT/usr/local/lib" "$SYSROOT/usr/local/include/SDL"

# sdl12-compat as its own Makefile.linux builds it: one file, linking libdl.
if [ ! -e "$STAGE/libs/libSDL-1.2.so.0" ]; then
    echo "Building sdl12-compat $PORT_COMPAT_VERSION for $CPU"
    rm -rf "$WORK/compat"
    mkdir -p "$WORK/compat"
    (cd "$WORK/compat" &&
        $CC $CFLAGS_LIBC $OPT -fPIC -Wall -DNDEBUG -D_THREAD_SAFE -D_REENTRANT -DSDL_DISABLE_IMMINTRIN_H \
            -I"$SYSROOT/usr/include/SDL2" -c "$COMPAT_SRC/src/SDL12_compat.c" -o SDL12_compat.o &&
        $CC $LINK_LIBC -shared -Wl,-soname,libSDL-1.2.so.0 -Wl,--no-undefined $OWN_DIR \
            -o libSDL-1.2.so.0 SDL12_compat.o -ldl) >>"$log" 2>&1 ||
        fail "cannot build sdl12-compat for $CPU"
    cp "$COMPAT_SRC"/include/SDL/*.h "$SYSROOT/usr/local/include/SDL/"
    cp "$WORK/compat/libSDL-1.2.so.0" "$SYSROOT/usr/local/lib/"
    ln -sf libSDL-1.2.so.0 "$SYSROOT/usr/local/lib/libSDL.so"
    cp "$WORK/compat/libSDL-1.2.so.0" "$STAGE/libs/"
fi

# libmikmod, static and position-independent for SDL_mixer, with no driver
# but the silent one SDL_mixer registers: it only renders into SDL_mixer's
# buffer.
if [ ! -e "$WORK/mikmod/libmikmod.a" ]; then
    echo "Building libmikmod for $CPU"
    rm -rf "$WORK/mikmod"
    drivers=""
    for d in ALSA OSS ESD PULSE NAS AF SNDIO SUNAUDIO AIX HPUX OPENAL SDL STDOUT PIPE AIFF WAV RAW DL SIMD RPATH; do
        drivers="$drivers -DENABLE_$d=0"
    done
    # shellcheck disable=SC2086 # one word a driver
    cmake -S "$MIKMOD_SRC" -B "$WORK/mikmod" -DCMAKE_TOOLCHAIN_FILE="$SOURCE/cmake/toolchain-$CPU.cmake" \
        -DUNVEIL_SYSROOT="$SYSROOT" -DUNVEIL_SYSROOT_LIBC=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DENABLE_STATIC=1 -DENABLE_THREADS=1 $drivers >>"$log" 2>&1 ||
        fail "cannot configure libmikmod for $CPU"
    cmake --build "$WORK/mikmod" -j"$JOBS" --target mikmod-static >>"$log" 2>&1 ||
        fail "cannot build libmikmod for $CPU"
fi

# SDL_mixer 1.2 with WAV and MOD music and nothing else, compiled from its
# sources as its configure script would for these two, libmikmod inside.
if [ ! -e "$STAGE/libs/libSDL_mixer-1.2.so.0" ]; then
    echo "Building SDL_mixer 1.2 (WAV, MOD through libmikmod) for $CPU"
    rm -rf "$WORK/mixer"
    mkdir -p "$WORK/mixer"
    mikmod_h=$(find "$WORK/mikmod" "$MIKMOD_SRC/include" -name mikmod.h | head -n1)
    (cd "$WORK/mixer" &&
        for c in effect_position effect_stereoreverse effects_internal load_aiff load_voc mixer music \
            wavestream music_mod dynamic_mod; do
            $CC $CFLAGS_LIBC $OPT -fPIC -fvisibility=hidden -D_GNU_SOURCE=1 -DWAV_MUSIC -DMOD_MUSIC \
                -I"$SYSROOT/usr/local/include/SDL" -I"$(dirname "$mikmod_h")" \
                -c "$MIXER_SRC/$c.c" -o "$c.o" || exit 1
        done &&
        $CC $LINK_LIBC -shared -Wl,-soname,libSDL_mixer-1.2.so.0 -Wl,--no-undefined -Wl,--exclude-libs,ALL \
            $OWN_DIR -o libSDL_mixer-1.2.so.0 ./*.o -L"$SYSROOT/usr/local/lib" -lSDL \
            "$WORK/mikmod/libmikmod.a" -lpthread -lm) >>"$log" 2>&1 ||
        fail "cannot build SDL_mixer 1.2 for $CPU"
    cp "$MIXER_SRC/SDL_mixer.h" "$SYSROOT/usr/local/include/SDL/"
    cp "$WORK/mixer/libSDL_mixer-1.2.so.0" "$SYSROOT/usr/local/lib/"
    ln -sf libSDL_mixer-1.2.so.0 "$SYSROOT/usr/local/lib/libSDL_mixer.so"
    cp "$WORK/mixer/libSDL_mixer-1.2.so.0" "$STAGE/libs/"
fi

echo "Building the game and sdlcheck for $CPU against Debian 11's C library"
$CC $CFLAGS_LIBC $LINK_LIBC $OPT -Wall -Wextra -I"$SYSROOT/usr/local/include/SDL" $OWN_DIR \
    -o "$STAGE/libs/sdlcheck" "$SOURCE/pkg/port/sdl_check.c" -L"$SYSROOT/usr/local/lib" -lSDL >>"$log" 2>&1 ||
    fail "cannot build sdlcheck for $CPU"
# The zip names the game game.<cpu>, beside libs.<cpu>/.
LDFLAGS="-Wl,--disable-new-dtags -Wl,-rpath,\$ORIGIN/libs.$DEVICE" \
    cmake -S "$SOURCE" -B "$WORK/game" -DCMAKE_TOOLCHAIN_FILE="$SOURCE/cmake/toolchain-$CPU.cmake" \
    -DUNVEIL_SYSROOT="$SYSROOT" -DUNVEIL_SYSROOT_LIBC=ON -DUNVEIL_HOST_GENERATOR="$HOST_BUILD/make_assets" \
    -DCMAKE_SKIP_RPATH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNVEIL_TESTS=OFF -DUNVEIL_BENCH=OFF >>"$log" 2>&1 ||
    fail "cannot configure the $CPU game"
cmake --build "$WORK/game" -j"$JOBS" --target game >>"$log" 2>&1 || fail "cannot build the $CPU game"
cp "$WORK/game/game" "$STAGE/game"
