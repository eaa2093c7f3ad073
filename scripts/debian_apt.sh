# shellcheck shell=sh
# Sourced by the scripts that unpack Debian packages of another CPU or
# release into a directory of the build: apt with a configuration of its own
# (its own lists, cache, status and CPU), so that the system's apt and dpkg
# state stay as they are.
#
#   apt_for ARCH SUITE APT_DIR [deb-src]   set APT_CONFIG for ARCH's packages of
#                                          SUITE ("" for the system's release),
#                                          and read the lists once
#   unpack_debs ROOT DEB...                unpack into ROOT as a merged /usr,
#                                          its links relative

# The system's sources, so the same mirrors; entries limited to other CPUs
# drop out by themselves. Another release (SUITE) comes from the system's
# first Debian mirror alone: the security and updates archives of an older
# release do not keep its packages for long.
apt_sources() {
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    rm -f "$1"/sources.list.d/*
    if [ -n "$2" ] && [ "$2" != "$codename" ]; then
        uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | sed -n 's/^URIs: *//p' | grep -v security | head -n1)
        [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -n 's/^deb  *\(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' | grep -v security | head -n1)
        [ -n "$uri" ] || { echo "no Debian mirror in the system's apt sources" >&2; return 1; }
        printf 'Types: deb%s\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
            "${3:+ deb-src}" "$uri" "$2" /usr/share/keyrings/debian-archive-keyring.gpg \
            >"$1/sources.list.d/$2.sources"
        return 0
    fi
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        out="$1/sources.list.d/$(echo "$f" | tr / _ | sed 's/^_etc_apt_//')"
        cp "$f" "$out"
        if [ "$3" = deb-src ]; then
            sed -i -e 's/^Types: *deb *$/Types: deb deb-src/' -e 's/^deb \(.*\)$/deb \1\ndeb-src \1/' "$out"
        fi
    done
}

apt_for() {
    # apt would read a relative directory from its own root, /.
    mkdir -p "$3"
    apt_dir=$(cd "$3" && pwd)
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" \
        "$apt_dir/preferences.d"
    touch "$apt_dir/status"
    apt_sources "$apt_dir" "$2" "${4:-}" || return 1
    # Read after the system's apt.conf.d, so that these settings win; the
    # system's hooks are dropped, they are for the system's own updates.
    cat >"$apt_dir/main.conf" <<EOF
APT::Architecture "$1";
#clear APT::Architectures;
APT::Architectures:: "$1";
APT::Sandbox::User "root";
Dir::State "$apt_dir/";
Dir::State::lists "$apt_dir/lists/";
Dir::State::status "$apt_dir/status";
Dir::State::extended_states "$apt_dir/extended_states";
Dir::Cache "$apt_dir/";
Dir::Cache::archives "$apt_dir/archives/";
Dir::Etc::SourceList "$apt_dir/none.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d/";
Dir::Etc::Preferences "$apt_dir/none.pref";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d/";
Dir::Log "$apt_dir/";
#clear APT::Update::Post-Invoke-Success;
#clear APT::Update::Post-Invoke;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
EOF
    echo "Dir::Etc::main \"$apt_dir/main.conf\";" >"$apt_dir/apt.conf"
    APT_CONFIG="$apt_dir/apt.conf"
    export APT_CONFIG
    # The lists are read once a day at most, and again when the sources
    # change: a second root of the same release and CPU needs no fresh copy.
    sum=$(cat "$apt_dir"/sources.list.d/* | cksum)
    if [ -z "$(find "$apt_dir/updated" -mmin -1440 2>/dev/null)" ] ||
        [ "$(cat "$apt_dir/updated")" != "$sum" ]; then
        apt-get update -q >"$apt_dir/update.log" 2>&1 || {
            cat "$apt_dir/update.log" >&2
            echo "cannot read the $1 package lists of ${2:-"the system's release"} (network?)" >&2
            return 1
        }
        echo "$sum" >"$apt_dir/updated"
    fi
}

unpack_debs() {
    root=$1
    shift
    mkdir -p "$root/usr"
    for deb in "$@"; do
        dpkg-deb -x "$deb" "$root"
    done
    # Debian's merged /usr: /lib and friends are links into /usr, as the
    # packages' paths (the loader's /lib/ld-linux-*) expect.
    for d in bin sbin lib; do
        if [ -d "$root/$d" ] && [ ! -L "$root/$d" ]; then
            mkdir -p "$root/usr/$d"
            cp -a "$root/$d/." "$root/usr/$d/"
            rm -rf "${root:?}/$d"
        fi
        ln -sfn "usr/$d" "$root/$d"
    done
    # Absolute links would lead out of the root, to the host's files: each
    # becomes relative, right both from outside and inside the root (chroot).
    root_real=$(realpath "$root")
    find "$root" -type l | while read -r link; do
        target=$(readlink "$link")
        case $target in
        /*) ln -sfn "$(realpath -m --relative-to="$(realpath "$(dirname "$link")")" "$root_real$target")" "$link" ;;
        esac
    done
}
