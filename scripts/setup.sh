#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need.
# Does nothing when they are all present.
set -e

PACKAGES="cmake g++ make pkg-config libsdl1.2-dev libsdl-mixer1.2-dev \
libgtest-dev googletest libbenchmark-dev xvfb xdotool x11-apps x11-utils imagemagick valgrind"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
