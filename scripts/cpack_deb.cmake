# Read by cpack when it packages (CPACK_PROJECT_CONFIG_FILE). The package's
# dependencies come from the built program through dpkg-shlibdeps, and SDL 1.2
# is accepted in either flavour Debian ships: the classic libsdl1.2debian or
# sdl12-compat, whose libsdl1.2-compat provides no libsdl1.2debian in Debian 12.
# libsdl1.2-compat comes as well, whichever the mixer brings: the launcher
# runs the game on it, for a window that scales; and x11-utils, whose
# xdpyinfo measures the screen for the launcher.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

# dpkg-shlibdeps wants a debian/control in its working directory, and finds
# libraries through LD_LIBRARY_PATH too, which may name a copy no package
# holds (the tests' sdl12-compat): the dependencies are on installed packages.
string(RANDOM LENGTH 8 _unveil_tag)
set(_unveil_dir "${CPACK_PACKAGE_DIRECTORY}/_shlibdeps.${_unveil_tag}")
file(MAKE_DIRECTORY "${_unveil_dir}/debian")
file(TOUCH "${_unveil_dir}/debian/control")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH dpkg-shlibdeps -O "${CPACK_UNVEIL_PROGRAM}"
    WORKING_DIRECTORY "${_unveil_dir}"
    OUTPUT_VARIABLE _unveil_out ERROR_VARIABLE _unveil_err RESULT_VARIABLE _unveil_status)
file(REMOVE_RECURSE "${_unveil_dir}")
if(NOT _unveil_status EQUAL 0 OR NOT _unveil_out MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${CPACK_UNVEIL_PROGRAM}:\n${_unveil_err}")
endif()
set(_unveil_depends "${CMAKE_MATCH_1}")

# Whichever flavour the program was built against, the other one will do.
if(_unveil_depends MATCHES "libsdl1\\.2debian( \\([^)]*\\))?")
    string(REPLACE "${CMAKE_MATCH_0}" "${CMAKE_MATCH_0} | libsdl1.2-compat" _unveil_depends "${_unveil_depends}")
elseif(_unveil_depends MATCHES "libsdl1\\.2-compat( \\([^)]*\\))?")
    string(REPLACE "${CMAKE_MATCH_0}" "${CMAKE_MATCH_0} | libsdl1.2debian" _unveil_depends "${_unveil_depends}")
else()
    message(FATAL_ERROR "dpkg-shlibdeps names no SDL 1.2 package: ${_unveil_depends}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_unveil_depends}, libsdl1.2-compat, x11-utils")
