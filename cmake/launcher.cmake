# unveil_write_launcher(TEMPLATE OUT DATA_DIR PROGRAM [configure_file options]):
# writes the `unveil` launcher naming DATA_DIR and PROGRAM. Included by the
# build (the build tree's launcher) and at install time by
# scripts/install_launcher.cmake, so that both quote alike.
function(unveil_write_launcher template out data_dir program)
    # Single quotes keep blanks and shell characters in the paths literal.
    string(REPLACE "'" "'\\''" _data "${data_dir}")
    string(REPLACE "'" "'\\''" _program "${program}")
    set(UNVEIL_DATA_DIR_QUOTED "'${_data}'")
    set(UNVEIL_PROGRAM_QUOTED "'${_program}'")
    configure_file("${template}" "${out}" @ONLY ${ARGN})
endfunction()
