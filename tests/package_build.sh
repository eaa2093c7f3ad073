#!/bin/bash
# Builds the Debian package from the build tree, as `make package` does, into
# OUT_DIR (emptied first), and checks its file name. The other package tests
# read it from there. It packs what the last build made and builds nothing:
# when the sources have changed since, it refuses and says to build first.
#
#   package_build.sh CPACK BUILD_DIR OUT_DIR VERSION
set -u

CPACK=${1:?cpack}
BUILD=$(cd "${2:?build directory}" && pwd) || exit 1
OUT=${3:?output directory}
VERSION=${4:?version}

fail() {
    echo "FAIL: $*"
    exit 1
}

# Building here would relink programs that other tests are running, and
# packing without would pack an older game than the sources say.
stamp="$BUILD/package-inputs.stamp"
stale() {
    echo "FAIL: $1: build first (make test, or cmake --build $BUILD), then run the tests again."
    exit 1
}
[ -f "$stamp" ] && [ -f "$BUILD/package-inputs.txt" ] ||
    stale "$BUILD has not been built to the end (no package-inputs.stamp)"
while IFS= read -r input; do
    [ -e "$input" ] || stale "$input is gone since the last build of $BUILD"
    [ "$input" -nt "$stamp" ] && stale "$input has changed since the last build of $BUILD"
done <"$BUILD/package-inputs.txt"

rm -rf "$OUT" && mkdir -p "$OUT" || exit 1
"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 ||
    { cat "$OUT/cpack.log"; fail "cpack failed"; }
# The staging tree is only cpack's scratch space.
rm -rf "$OUT/_CPack_Packages"

want="unveil_${VERSION}_$(dpkg --print-architecture).deb"
got=$(cd "$OUT" && ls -- *.deb 2>/dev/null)
[ "$got" = "$want" ] || fail "cpack made '$got', not $want"
echo "built $OUT/$want"
echo PASS
