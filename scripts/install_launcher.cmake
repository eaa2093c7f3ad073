# Run at install time (from cmake_install.cmake): writes the `unveil` launcher
# with the data directory under the prefix in use, so that
# `cmake --install --prefix` and DESTDIR both give a working launcher.
# In: UNVEIL_DATADIR, UNVEIL_BINDIR (relative to the prefix, or absolute),
#     UNVEIL_LAUNCHER_IN, UNVEIL_LAUNCHER_OUT.
foreach(dir DATADIR BINDIR)
    if(IS_ABSOLUTE "${UNVEIL_${dir}}")
        set(_unveil_${dir} "${UNVEIL_${dir}}")
    else()
        set(_unveil_${dir} "${CMAKE_INSTALL_PREFIX}/${UNVEIL_${dir}}")
    endif()
endforeach()

# Single quotes keep blanks and shell characters in the path literal.
string(REPLACE "'" "'\\''" _unveil_data "${_unveil_DATADIR}/games/unveil")
set(UNVEIL_DATA_DIR_QUOTED "'${_unveil_data}'")
configure_file("${UNVEIL_LAUNCHER_IN}" "${UNVEIL_LAUNCHER_OUT}" @ONLY)
file(INSTALL DESTINATION "${_unveil_BINDIR}" TYPE PROGRAM FILES "${UNVEIL_LAUNCHER_OUT}")
