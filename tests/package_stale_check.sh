#!/bin/bash
# The package's build refuses a build tree older than its sources, says to
# build first, and never starts cpack then; a tree as new as its sources is
# packed. A scratch build directory and a stand-in cpack that records its
# call and writes the .deb.
#
#   package_stale_check.sh SOURCE_DIR
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-stale.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

VERSION=1.0
DEB="unveil_${VERSION}_$(dpkg --print-architecture).deb"
cat >"$TMP/cpack" <<EOF
#!/bin/sh
echo called >>"$TMP/cpack.calls"
while [ \$# -gt 0 ]; do [ "\$1" = -B ] && touch "\$2/$DEB"; shift; done
EOF
chmod +x "$TMP/cpack"

# A tree of two sources and a directory, all older than the build's stamp.
fresh() {
    rm -rf "$TMP/tree" "$TMP/build" "$TMP/cpack.calls"
    mkdir -p "$TMP/tree/src" "$TMP/build"
    printf 'x\n' >"$TMP/tree/src/a.cpp"
    printf 'y\n' >"$TMP/tree/b.cmake"
    printf '%s\n' "$TMP/tree/src/a.cpp" "$TMP/tree/b.cmake" "$TMP/tree/src" >"$TMP/build/package-inputs.txt"
    touch -d '2020-01-01 00:00' "$TMP/tree/src/a.cpp" "$TMP/tree/b.cmake" "$TMP/tree/src"
    touch -d '2020-01-02 00:00' "$TMP/build/package-inputs.stamp"
}

# case | what changes after the build | what the refusal names
cases=(
    "an edited source|touch -d '2020-01-03 00:00' '$TMP/tree/src/a.cpp'|src/a.cpp has changed"
    "a source gone|rm '$TMP/tree/b.cmake'; touch -d '2020-01-01 00:00' '$TMP/tree/src'|b.cmake is gone"
    "a file added|touch -d '2020-01-01 00:00' '$TMP/tree/src/c.cpp'|src has changed"
    "a build stopped before its end|rm '$TMP/build/package-inputs.stamp'|no package-inputs.stamp"
)
for c in "${cases[@]}"; do
    IFS='|' read -r what change named <<<"$c"
    fresh
    eval "$change"
    out=$(bash "$SRC/tests/package_build.sh" "$TMP/cpack" "$TMP/build" "$TMP/out" "$VERSION" 2>&1) &&
        fail "$what: the package was built"
    [ -e "$TMP/cpack.calls" ] && fail "$what: cpack was started"
    grep -qF "$named" <<<"$out" && grep -qF "build first" <<<"$out" ||
        fail "$what: the refusal does not say '$named' and to build first: $out"
    echo "$what: refused, '$named', cpack not started"
done

fresh
out=$(bash "$SRC/tests/package_build.sh" "$TMP/cpack" "$TMP/build" "$TMP/out" "$VERSION" 2>&1) ||
    fail "a tree as new as its sources was refused: $out"
[ "$(cat "$TMP/cpack.calls" 2>/dev/null)" = called ] || fail "cpack was not started once for a fresh tree"
echo "a fresh tree: packed"
echo PASS
