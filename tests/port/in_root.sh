#!/bin/sh
# Runs the launch script inside a firmware root (firmware_root.sh with its
# tools), natively: in a mount namespace of its own (unshare -m, no mount
# leaks out), the root gets /dev, /proc, the X server's sockets, and the
# test's card, home and record folders bound at their places, then chroot.
# The script keeps this process's id, so the test can signal it.
#
#   unshare -m in_root.sh ROOT CARD_HOST CARD_PATH HOME_HOST RECORD_HOST DIR SCRIPT [NAME=VALUE...]
#
# DIR and SCRIPT are paths inside the root; HOME is /home/player, the record
# folder /record; the script runs as `bash SCRIPT` from DIR, with only the
# variables given.
set -e
root=$1 card=$2 card_path=$3 home=$4 record=$5 dir=$6 script=$7
shift 7
mount --make-rprivate /
mount --bind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mount --bind "$card" "$root$card_path"
mount --bind "$home" "$root/home/player"
mount --bind "$record" "$root/record"
exec chroot "$root" /usr/bin/env -i HOME=/home/player PATH=/usr/bin:/usr/sbin "$@" \
    /usr/bin/bash -c 'cd "$1" && exec bash "$2"' in_root "$dir" "$script"
