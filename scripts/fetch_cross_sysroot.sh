#!/bin/sh
# Unpacks Debian's own SDL 1.2, SDL_mixer 1.2 and GoogleTest packages of
# another CPU into BUILD_DIR/sysroot, with every library they need at run
# time, for the cross compiler and for qemu-user; and sdl12-compat's library
# into BUILD_DIR/sdl12-compat, by fetch_sdl12_compat.sh as on the host. apt
# runs with a configuration of its own in BUILD_DIR/apt (its own package
# lists, cache and CPU), so the system's apt and dpkg state stay as they are.
# Does nothing once done.
#
#   fetch_cross_sysroot.sh ARCH BUILD_DIR      ARCH: arm64 or armhf
set -e

ARCH=${1:?architecture: arm64 or armhf}
case $ARCH in
arm64) TRIPLET=aarch64-linux-gnu MACHINE=AArch64 ;;
armhf) TRIPLET=arm-linux-gnueabihf MACHINE=ARM ;;
*) echo "no cross build for $ARCH (arm64 or armhf)" >&2; exit 1 ;;
esac
mkdir -p "${2:?build directory}"
BUILD=$(cd "$2" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SYSROOT="$BUILD/sysroot"
COMPAT="$BUILD/sdl12-compat"
if [ -e "$SYSROOT/.complete" ] && [ -e "$COMPAT/libSDL-1.2.so.0" ]; then
    exit 0
fi

# The run-time libraries come with everything they depend on; the -dev
# packages only for their headers, link names and static test libraries.
RUNTIME="libsdl1.2debian libsdl-mixer1.2 libstdc++6"
DEV="libsdl1.2-dev libsdl-mixer1.2-dev libgtest-dev"

APTDIR="$BUILD/apt"
mkdir -p "$APTDIR/lists/partial" "$APTDIR/archives/partial" "$APTDIR/dev" \
    "$APTDIR/sources.list.d" "$APTDIR/preferences.d"
touch "$APTDIR/status"
# The system's sources, so the same mirror and release; entries limited to
# other CPUs drop out by themselves.
rm -f "$APTDIR"/sources.list.d/*
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ]; then
        cp "$f" "$APTDIR/sources.list.d/$(echo "$f" | tr / _ | sed 's/^_etc_apt_//')"
    fi
done
# Read after the system's apt.conf.d, so that these settings win; the
# system's hooks are dropped, they are for the system's own updates.
cat >"$APTDIR/main.conf" <<EOF
APT::Architecture "$ARCH";
#clear APT::Architectures;
APT::Architectures:: "$ARCH";
APT::Sandbox::User "root";
Dir::State "$APTDIR/";
Dir::State::lists "$APTDIR/lists/";
Dir::State::status "$APTDIR/status";
Dir::State::extended_states "$APTDIR/extended_states";
Dir::Cache "$APTDIR/";
Dir::Cache::archives "$APTDIR/archives/";
Dir::Etc::SourceList "$APTDIR/none.list";
Dir::Etc::SourceParts "$APTDIR/sources.list.d/";
Dir::Etc::Preferences "$APTDIR/none.pref";
Dir::Etc::PreferencesParts "$APTDIR/preferences.d/";
Dir::Log "$APTDIR/";
#clear APT::Update::Post-Invoke-Success;
#clear APT::Update::Post-Invoke;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
EOF
echo "Dir::Etc::main \"$APTDIR/main.conf\";" >"$APTDIR/apt.conf"
APT_CONFIG="$APTDIR/apt.conf"
export APT_CONFIG

log="$APTDIR/fetch.log"
fail() {
    cat "$log" >&2
    echo "$1" >&2
    exit 1
}
echo "Fetching Debian's $ARCH packages of SDL 1.2, SDL_mixer 1.2 and GoogleTest into $SYSROOT"
apt-get update -q >"$log" 2>&1 || fail "cannot read the $ARCH package lists (network?)"
apt-get install -q -y --download-only --no-install-recommends $RUNTIME >>"$log" 2>&1 ||
    fail "cannot fetch the $ARCH run-time packages"
(cd "$APTDIR/dev" && rm -f ./*.deb && apt-get download -q $DEV) >>"$log" 2>&1 ||
    fail "cannot fetch the $ARCH -dev packages"

rm -rf "$SYSROOT" "$COMPAT"
mkdir -p "$SYSROOT/usr"
for deb in "$APTDIR"/archives/*.deb "$APTDIR"/dev/*.deb; do
    dpkg-deb -x "$deb" "$SYSROOT"
done
# Debian's merged /usr: /lib and friends are links into /usr, as the
# packages' paths (the loader's /lib/ld-linux-*) expect.
for d in bin sbin lib; do
    if [ -d "$SYSROOT/$d" ] && [ ! -L "$SYSROOT/$d" ]; then
        mkdir -p "$SYSROOT/usr/$d"
        cp -a "$SYSROOT/$d/." "$SYSROOT/usr/$d/"
        rm -rf "${SYSROOT:?}/$d"
    fi
    ln -sfn "usr/$d" "$SYSROOT/$d"
done
# Absolute links would lead out of the sysroot, to the host's files.
find "$SYSROOT" -type l | while read -r link; do
    target=$(readlink "$link")
    case $target in
    /*) ln -sfn "$SYSROOT$target" "$link" ;;
    esac
done

# The exported APT_CONFIG makes it fetch this CPU's package.
sh "$HERE/fetch_sdl12_compat.sh" "$BUILD" >/dev/null || fail "cannot fetch the $ARCH libsdl1.2-compat"
[ -f "$COMPAT/libSDL-1.2.so.0" ] && grep -qx "libsdl1\.2-compat_.*_$ARCH\.deb" "$COMPAT/PACKAGE" ||
    fail "$COMPAT holds no libSDL-1.2.so.0 from the $ARCH libsdl1.2-compat ($(cat "$COMPAT/PACKAGE" 2>/dev/null))"
readelf -h "$COMPAT/libSDL-1.2.so.0" | grep -Eq "^ *Machine: *$MACHINE\$" ||
    fail "$COMPAT/libSDL-1.2.so.0 is not for $TRIPLET"
ls "$APTDIR"/archives/*.deb "$APTDIR"/dev/*.deb | sed 's|.*/||' >"$SYSROOT/.complete"
echo "$(wc -l <"$SYSROOT/.complete") packages unpacked"
