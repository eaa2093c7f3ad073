# Cross build for 64-bit ARM handhelds (Debian's arm64) with Debian's cross
# compiler; `make cross ARCH=arm64` sets UNVEIL_SYSROOT and fills it.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(UNVEIL_TRIPLET aarch64-linux-gnu)
set(UNVEIL_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
