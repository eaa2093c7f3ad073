# shellcheck shell=bash
# Sourced by the set-up checks: stand-ins for apt and dpkg, as on a machine
# where FAKE_AVAILABLE lists the packages on offer and FAKE_INSTALLED those
# installed (blank-separated names). apt-get installs nothing: it writes each
# command line it was given to a log; a download fails, as without a network.
#
#   standins BIN_DIR APT_LOG
#   apt_installs APT_LOG: the packages apt-get was asked to install, sorted,
#   one per line.

standins() {
    local bin=$1 log=$2
    mkdir -p "$bin" || return 1
    cat >"$bin/apt-cache" <<'EOF2'
#!/bin/sh
[ "$1" = policy ] || exit 1
case " ${FAKE_AVAILABLE:-} " in
*" $2 "*) printf '%s:\n  Installed: (none)\n  Candidate: 1.0-1\n' "$2" ;;
*) ;;   # apt-cache prints nothing for a package it does not know
esac
EOF2
    cat >"$bin/dpkg-query" <<'EOF2'
#!/bin/sh
for last; do :; done
case " ${FAKE_INSTALLED:-} " in
*" $last "*) printf 'install ok installed' ;;
*) echo "dpkg-query: no packages found matching $last" >&2; exit 1 ;;
esac
EOF2
    printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$log" >"$bin/apt-get"
    cat >>"$bin/apt-get" <<'EOF2'
[ "$1" = download ] || exit 0
echo "E: Failed to fetch http://mirror.example/debian/pool/main/$3  Temporary failure resolving 'mirror.example'"
exit 100
EOF2
    printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo"
    chmod +x "$bin/apt-cache" "$bin/dpkg-query" "$bin/apt-get" "$bin/sudo"
}

apt_installs() {
    sed -n 's/^apt-get install -y -qq --no-install-recommends //p' "$1" | tr ' ' '\n' | sed '/^$/d' | sort
}
