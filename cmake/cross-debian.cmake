# What the toolchain files share: Debian's compiler for UNVEIL_TRIPLET, a
# sysroot of that CPU's Debian packages (UNVEIL_SYSROOT, unpacked by
# scripts/fetch_cross_sysroot.sh or scripts/build_port.sh) and, for another
# CPU than the host's, qemu-user (UNVEIL_QEMU) to run the programs the build
# and the tests start.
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

# GCC's note that GCC 10 changed how a pair of floats is passed concerns
# code built by older compilers; everything here is built by one. (The
# project's own CMakeLists.txt keeps GCC from fusing multiply-adds, here as
# on every CPU.)
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
# The libraries' own dependencies, for the linker: they are not linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${UNVEIL_SYSROOT}/usr/lib/${UNVEIL_TRIPLET}")

# A sysroot of an older Debian release (the handheld port's) brings its own
# C library, which the compiler would otherwise pass over for its own.
option(UNVEIL_SYSROOT_LIBC "Take glibc from the sysroot; link libstdc++ and libgcc statically" OFF)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES UNVEIL_SYSROOT_LIBC)
if(UNVEIL_SYSROOT_LIBC)
    foreach(kind c c++ link)
        execute_process(
            COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../scripts/sysroot_libc_flags.sh
                ${UNVEIL_TRIPLET} ${UNVEIL_SYSROOT} ${kind}
            OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(_libc_${kind} ${_flags})
    endforeach()
    string(APPEND CMAKE_C_FLAGS_INIT " ${_libc_c}")
    string(APPEND CMAKE_CXX_FLAGS_INIT " ${_libc_c++}")
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " ${_libc_link}")
    string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " ${_libc_link}")
endif()

if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL CMAKE_HOST_SYSTEM_PROCESSOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu_run.sh ${UNVEIL_QEMU} ${UNVEIL_SYSROOT})
endif()
