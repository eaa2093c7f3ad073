# Run at install time (from cmake_install.cmake): writes the `unveil` launcher
# with the data and program directories under the prefix in use, so that
# `cmake --install --prefix`, DESTDIR and cpack all give a working launcher.
# In: UNVEIL_DATADIR (the game's data), UNVEIL_PROGRAMDIR (its program),
#     UNVEIL_BINDIR (relative to the prefix, or absolute),
#     UNVEIL_LAUNCHER_IN, UNVEIL_LAUNCHER_OUT.
foreach(dir DATADIR PROGRAMDIR BINDIR)
    if(IS_ABSOLUTE "${UNVEIL_${dir}}")
        set(_unveil_${dir} "${UNVEIL_${dir}}")
    else()
        set(_unveil_${dir} "${CMAKE_INSTALL_PREFIX}/${UNVEIL_${dir}}")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/launcher.cmake")
unveil_write_launcher("${UNVEIL_LAUNCHER_IN}" "${UNVEIL_LAUNCHER_OUT}"
    "${_unveil_DATADIR}" "${_unveil_PROGRAMDIR}/game" "")
file(INSTALL DESTINATION "${_unveil_BINDIR}" TYPE PROGRAM FILES "${UNVEIL_LAUNCHER_OUT}")
