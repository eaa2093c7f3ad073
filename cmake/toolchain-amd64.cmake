# The handheld port's x86-64 build: the host's own CPU, but against another
# Debian release's C library in UNVEIL_SYSROOT (scripts/build_port.sh).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/cpu_facts.cmake)
unveil_cpu(amd64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
