# What both ARM toolchain files share: Debian's cross compiler for
# UNVEIL_TRIPLET, a sysroot of that CPU's Debian packages (UNVEIL_SYSROOT,
# unpacked by scripts/fetch_cross_sysroot.sh) and qemu-user to run the
# programs the build and the tests start.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${UNVEIL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${UNVEIL_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${UNVEIL_TRIPLET})

if(NOT UNVEIL_SYSROOT)
    set(UNVEIL_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
endif()
set(UNVEIL_SYSROOT ${UNVEIL_SYSROOT} CACHE PATH "Debian packages of the target CPU, unpacked")
# The compiler checks run in projects of their own; they need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UNVEIL_SYSROOT)
set(CMAKE_SYSROOT ${UNVEIL_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC fuses a * b + c into one instruction on ARM unless told not to; the
# game's floats and doubles must round as they do on x86-64.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
# GCC's note that GCC 10 changed how a pair of floats is passed concerns
# code built by older compilers; everything here is built by one.
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off -Wno-psabi")
# The libraries' own dependencies, for the linker: they are not linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${UNVEIL_SYSROOT}/usr/lib/${UNVEIL_TRIPLET}")

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu_run.sh ${UNVEIL_QEMU} ${UNVEIL_SYSROOT})
