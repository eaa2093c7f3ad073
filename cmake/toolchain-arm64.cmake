# Cross build for 64-bit ARM handhelds (Debian's arm64) with Debian's cross
# compiler; `make cross ARCH=arm64` sets UNVEIL_SYSROOT and fills it.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cpu_facts.cmake)
unveil_cpu(arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
