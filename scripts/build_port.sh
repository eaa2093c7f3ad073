#!/bin/sh
# Builds what the handheld port carries for one CPU into PORT_BUILD/ARCH/stage:
# the game, and the libraries a firmware lacks. Everything is built against
# Debian 11's C library (glibc 2.31), so that it loads on firmwares that old:
#
#   classic SDL 1.2 (Debian's source) with the framebuffer driver and ALSA
#     loaded when present, and nothing else linked: for glibc 2.31 to 2.33;
#   sdl12-compat, Debian 12's package, SDL 1.2 over the firmware's own SDL2
#     (its display driver, scaled to the panel): for glibc 2.34 and newer,
#     which it needs;
#   SDL_mixer 1.2 (Debian's source) with WAV and MOD alone, MOD through
#     libmodplug (Debian 11's), which needs only libstdc++;
#   libc-version, which prints the firmware's glibc for the launch script.
#
# apt runs with a configuration of its own under PORT_BUILD/apt; each step
# is done once and kept.
#
#   build_port.sh ARCH PORT_BUILD HOST_BUILD     ARCH: arm64 or armhf
set -e

ARCH=${1:?architecture: arm64 or armhf}
case $ARCH in
arm64) TRIPLET=aarch64-linux-gnu ;;
armhf) TRIPLET=arm-linux-gnueabihf ;;
*) echo "no port for $ARCH (arm64 or armhf)" >&2; exit 1 ;;
esac
mkdir -p "${2:?port build directory}"
PORT=$(cd "$2" && pwd)
HOST_BUILD=$(cd "${3:?host build directory, with make_assets}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(dirname "$HERE")
OLD=bullseye     # the release whose C library sets the floor
NEW=bookworm     # the release of sdl12-compat and of the libraries' sources
WORK="$PORT/$ARCH"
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
. "$HERE/debian_apt.sh"   # apt_for, unpack_debs
JOBS=${JOBS:-2}

# Debian 11's C library, ALSA's headers and libmodplug, for the compiler.
if [ ! -e "$SYSROOT/.complete" ]; then
    echo "Fetching Debian 11's $ARCH C library, ALSA headers and libmodplug into $SYSROOT"
    apt_for "$ARCH" "$OLD" "$PORT/apt/$ARCH-$OLD"
    apt-get install -q -y --download-only --no-install-recommends \
        libc6-dev libasound2-dev libmodplug-dev >>"$log" 2>&1 ||
        fail "cannot fetch Debian 11's $ARCH packages"
    rm -rf "$SYSROOT"
    unpack_debs "$SYSROOT" "$PORT/apt/$ARCH-$OLD"/archives/*.deb
    ls "$PORT/apt/$ARCH-$OLD"/archives/*.deb | sed 's|.*/||' >"$SYSROOT/.complete"
fi

# Debian's sources of SDL 1.2 and SDL_mixer 1.2, with Debian's patches
# applied; the same for every CPU.
if [ ! -e "$PORT/src/.complete" ]; then
    echo "Fetching Debian's sources of SDL 1.2 and SDL_mixer 1.2 into $PORT/src"
    apt_for "$ARCH" "$NEW" "$PORT/apt/source" deb-src
    rm -rf "$PORT/src"
    mkdir -p "$PORT/src"
    (cd "$PORT/src" && apt-get source -q "libsdl1.2/$NEW" "sdl-mixer1.2/$NEW") >>"$log" 2>&1 ||
        fail "cannot fetch the sources of libsdl1.2 and sdl-mixer1.2"
    ls "$PORT/src" >"$PORT/src/.complete"
fi
SDL_SRC=$(find "$PORT/src" -maxdepth 1 -type d -name 'libsdl1.2-*')
MIXER_SRC=$(find "$PORT/src" -maxdepth 1 -type d -name 'sdl-mixer1.2-*')

CFLAGS_LIBC=$(sh "$HERE/sysroot_libc_flags.sh" "$TRIPLET" "$SYSROOT" c)
LINK_LIBC=$(sh "$HERE/sysroot_libc_flags.sh" "$TRIPLET" "$SYSROOT" link)
CC="$TRIPLET-gcc"
OPT="-O2 -g -ffile-prefix-map=$PORT=."
mkdir -p "$STAGE/sdl-classic" "$STAGE/sdl12-compat"

# Classic SDL 1.2: the framebuffer console, dummy video, ALSA loaded with
# dlopen where the firmware has it, OSS and the dummy and disk audio.
if [ ! -e "$STAGE/sdl-classic/libSDL-1.2.so.0" ]; then
    echo "Building classic SDL 1.2 for $ARCH"
    rm -rf "$WORK/sdl"
    mkdir -p "$WORK/sdl"
    # Its config.sub predates 64-bit ARM: today's, as Debian's build takes.
    cp /usr/share/misc/config.sub /usr/share/misc/config.guess "$SDL_SRC/build-scripts/"
    (cd "$WORK/sdl" && "$SDL_SRC/configure" --host="$TRIPLET" --prefix=/usr/local \
        CC="$CC $LINK_LIBC" CPPFLAGS="$CFLAGS_LIBC" CFLAGS="$OPT" \
        --disable-static --disable-rpath --enable-sdl-dlopen --enable-alsa --enable-alsa-shared \
        --disable-pulseaudio --disable-esd --disable-arts --disable-nas --disable-video-x11 \
        --disable-video-dga --disable-video-directfb --disable-video-svga --disable-video-ggi \
        --disable-video-aalib --disable-video-caca --disable-video-opengl --disable-input-tslib \
        --disable-video-ps3 --disable-cdrom &&
        make -j"$JOBS" && make install DESTDIR="$SYSROOT") >>"$log" 2>&1 ||
        fail "cannot build classic SDL 1.2 for $ARCH"
    cp -L "$SYSROOT/usr/local/lib/libSDL-1.2.so.0" "$STAGE/sdl-classic/"
fi

# SDL_mixer 1.2 with WAV and MOD music and nothing else, compiled from its
# sources as its configure script would for these two.
if [ ! -e "$STAGE/libSDL_mixer-1.2.so.0" ]; then
    echo "Building SDL_mixer 1.2 (WAV, MOD through libmodplug) for $ARCH"
    rm -rf "$WORK/mixer"
    mkdir -p "$WORK/mixer"
    (cd "$WORK/mixer" &&
        for c in effect_position effect_stereoreverse effects_internal load_aiff load_voc mixer music \
            wavestream music_modplug; do
            $CC $CFLAGS_LIBC $OPT -fPIC -fvisibility=hidden -D_GNU_SOURCE=1 -DWAV_MUSIC -DMODPLUG_MUSIC \
                -I"$SYSROOT/usr/local/include/SDL" -I"$SYSROOT/usr/include/libmodplug" \
                -c "$MIXER_SRC/$c.c" -o "$c.o" || exit 1
        done &&
        $CC $LINK_LIBC -shared -Wl,-soname,libSDL_mixer-1.2.so.0 -o libSDL_mixer-1.2.so.0 ./*.o \
            -L"$SYSROOT/usr/local/lib" -lSDL -L"$SYSROOT/usr/lib/$TRIPLET" -lmodplug) >>"$log" 2>&1 ||
        fail "cannot build SDL_mixer 1.2 for $ARCH"
    cp "$MIXER_SRC/SDL_mixer.h" "$SYSROOT/usr/local/include/SDL/"
    cp "$WORK/mixer/libSDL_mixer-1.2.so.0" "$SYSROOT/usr/local/lib/"
    ln -sf libSDL_mixer-1.2.so.0 "$SYSROOT/usr/local/lib/libSDL_mixer.so"
    cp "$WORK/mixer/libSDL_mixer-1.2.so.0" "$STAGE/"
fi
cp -L "$SYSROOT/usr/lib/$TRIPLET/libmodplug.so.1" "$STAGE/"

# sdl12-compat as Debian 12 ships it.
if [ ! -e "$STAGE/sdl12-compat/libSDL-1.2.so.0" ]; then
    apt_for "$ARCH" "$NEW" "$PORT/apt/$ARCH-$NEW"
    compat=$(sh "$HERE/fetch_sdl12_compat.sh" "$WORK" 2>>"$log") || fail "cannot fetch the $ARCH libsdl1.2-compat"
    grep -qx "libsdl1\.2-compat_.*_$ARCH\.deb" "$compat/PACKAGE" || fail "$compat is not the $ARCH package"
    cp "$compat/libSDL-1.2.so.0" "$compat/PACKAGE" "$compat/copyright" "$STAGE/sdl12-compat/"
fi

echo "Building the game for $ARCH against Debian 11's C library"
$CC $CFLAGS_LIBC $LINK_LIBC $OPT -Wall -Wextra -o "$STAGE/libc-version" "$SOURCE/pkg/port/libc_version.c" >>"$log" 2>&1 ||
    fail "cannot build libc-version for $ARCH"
cmake -S "$SOURCE" -B "$WORK/game" -DCMAKE_TOOLCHAIN_FILE="$SOURCE/cmake/toolchain-$ARCH.cmake" \
    -DUNVEIL_SYSROOT="$SYSROOT" -DUNVEIL_SYSROOT_LIBC=ON -DUNVEIL_HOST_GENERATOR="$HOST_BUILD/make_assets" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUNVEIL_TESTS=OFF -DUNVEIL_BENCH=OFF >>"$log" 2>&1 ||
    fail "cannot configure the $ARCH game"
cmake --build "$WORK/game" -j"$JOBS" --target game >>"$log" 2>&1 || fail "cannot build the $ARCH game"
cp "$WORK/game/game" "$STAGE/game"
