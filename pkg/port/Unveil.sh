#!/bin/bash
# Unveil on a Linux handheld, started from the firmware's Ports menu through
# its ports framework, or by hand from a shell without one.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "/opt/system/Tools/PortMaster/" ]; then
    controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
    controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
    controlfolder="$XDG_DATA_HOME/PortMaster"
else
    controlfolder="/roms/ports/PortMaster"
fi

if [ -f "$controlfolder/control.txt" ]; then
    framework=1
    source "$controlfolder/control.txt"
    [ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
    get_controls
    GAMEDIR="/$directory/ports/unveil"
else
    # By hand: the game's folder lies beside this script, and the shell's
    # own CPU is the one to run.
    framework=0
    GAMEDIR="$(cd "$(dirname "$0")" && pwd)/unveil"
    case $(uname -m) in
    aarch64 | arm64) DEVICE_ARCH=aarch64 ;;
    armv7* | armv8l | armhf) DEVICE_ARCH=armhf ;;
    *) DEVICE_ARCH=$(uname -m) ;;
    esac
fi

# finish STATUS: the framework's closing step, when it started us, then exit.
finish() {
    [ "$framework" = 1 ] && pm_finish
    exit "$1"
}

cd "$GAMEDIR" || { echo "Unveil: no folder $GAMEDIR" >&2; exit 1; }
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

game="game.$DEVICE_ARCH"
libs="$GAMEDIR/libs.$DEVICE_ARCH"
if [ ! -f "$game" ]; then
    echo "Unveil: no build for this CPU ($DEVICE_ARCH); there are builds for aarch64 and armhf."
    finish 1
fi

# sdl12-compat runs on the firmware's own SDL2 (its display driver, full
# screen, scaled to the panel) but needs glibc 2.34; older firmwares get the
# classic SDL 1.2 on the framebuffer. Only a program of the handheld's can
# tell its glibc.
glibc=$("$libs/libc-version")
IFS=. read -r major minor _ <<<"$glibc"
if [ -z "$minor" ] || [ -n "${major//[0-9]/}${minor//[0-9]/}" ]; then
    echo "Unveil: cannot tell this firmware's glibc ('$glibc' from $libs/libc-version)."
    finish 1
fi
if [ "$major" -gt 2 ] || { [ "$major" -eq 2 ] && [ "$minor" -ge 34 ]; }; then
    sdl=sdl12-compat
    export SDL12COMPAT_SCALE_METHOD=${SDL12COMPAT_SCALE_METHOD:-nearest}
else
    sdl=sdl-classic
fi
echo "Unveil on $DEVICE_ARCH, glibc $glibc: $sdl"
export LD_LIBRARY_PATH="$libs/$sdl:$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

if [ "$framework" = 1 ]; then
    export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
    $GPTOKEYB "$game" -c "./unveil.gptk" &
    pm_platform_helper "$GAMEDIR/$game"
fi

"./$game"
status=$?
echo "Unveil ended with status $status"
finish "$status"
