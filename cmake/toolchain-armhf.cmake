# Cross build for 32-bit ARM handhelds with hardware floating point (Debian's
# armhf) with Debian's cross compiler; `make cross ARCH=armhf` sets
# UNVEIL_SYSROOT and fills it.
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/cpu_facts.cmake)
unveil_cpu(armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
