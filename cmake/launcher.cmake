# unveil_write_launcher(TEMPLATE OUT DATA_DIR PROGRAM COMPAT_DIR [configure_file options]):
# writes the `unveil` launcher naming DATA_DIR, PROGRAM and COMPAT_DIR (a
# further directory that may hold sdl12-compat, or empty). Included by the
# build (the build tree's launcher) and at install time by
# scripts/install_launcher.cmake, so that both quote alike.
function(unveil_write_launcher template out data_dir program compat_dir)
    # Single quotes keep blanks and shell characters in the paths literal.
    string(REPLACE "'" "'\\''" _data "${data_dir}")
    string(REPLACE "'" "'\\''" _program "${program}")
    string(REPLACE "'" "'\\''" _compat "${compat_dir}")
    set(UNVEIL_DATA_DIR_QUOTED "'${_data}'")
    set(UNVEIL_PROGRAM_QUOTED "'${_program}'")
    set(UNVEIL_COMPAT_DIR_QUOTED "'${_compat}'")
    configure_file("${template}" "${out}" @ONLY ${ARGN})
endfunction()
