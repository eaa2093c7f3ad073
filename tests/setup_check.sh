#!/bin/bash
# The set-up script's choice of the SDL 1.2 development package, with
# stand-ins for apt-cache and dpkg-query that describe other distributions.
#
#   setup_check.sh SOURCE_DIR
set -u

SRC=$(cd "${1:?source directory}" && pwd) || exit 1
TMP=$(mktemp -d "${TMPDIR:-/tmp}/unveil-setup.XXXXXX") || exit 1
trap 'rm -rf "$TMP"' EXIT
mkdir "$TMP/bin"

# FAKE_AVAILABLE and FAKE_INSTALLED: blank-separated package names.
cat >"$TMP/bin/apt-cache" <<'EOF2'
#!/bin/sh
[ "$1" = policy ] || exit 1
case " $FAKE_AVAILABLE " in
*" $2 "*) printf '%s:\n  Installed: (none)\n  Candidate: 1.0-1\n' "$2" ;;
*) ;;   # apt-cache prints nothing for a package it does not know
esac
EOF2
cat >"$TMP/bin/dpkg-query" <<'EOF2'
#!/bin/sh
for last; do :; done
case " $FAKE_INSTALLED " in
*" $last "*) printf 'install ok installed' ;;
*) echo "dpkg-query: no packages found matching $last" >&2; exit 1 ;;
esac
EOF2
chmod +x "$TMP/bin/apt-cache" "$TMP/bin/dpkg-query"

# available | installed | the SDL package chosen
cases=(
    "libsdl1.2-dev libsdl1.2-compat-dev||libsdl1.2-dev"
    "libsdl1.2-compat-dev||libsdl1.2-compat-dev"
    "||libsdl1.2-compat-dev"
    "libsdl1.2-dev libsdl1.2-compat-dev|libsdl1.2-compat-dev|libsdl1.2-compat-dev"
    "libsdl1.2-compat-dev|libsdl1.2-dev|libsdl1.2-dev"
)
for c in "${cases[@]}"; do
    IFS='|' read -r avail inst want <<<"$c"
    list=$(PATH="$TMP/bin:$PATH" FAKE_AVAILABLE="$avail" FAKE_INSTALLED="$inst" sh "$SRC/scripts/setup.sh" --list) ||
        { echo "FAIL: setup.sh --list failed (available: $avail; installed: $inst)"; exit 1; }
    got=$(echo "$list" | grep -E '^libsdl1\.2(-compat)?-dev$' | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$want" ]; then
        echo "FAIL: available '$avail', installed '$inst': chose '$got', want '$want'"
        exit 1
    fi
    echo "available '$avail', installed '$inst': $got"
    for p in libsdl-mixer1.2-dev libsdl2-2.0-0 xvfb; do
        echo "$list" | grep -qx "$p" || { echo "FAIL: the list lacks $p"; exit 1; }
    done
done
echo PASS
