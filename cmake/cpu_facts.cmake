# unveil_cpu(CPU): the toolchain's names for a CPU (Debian's name) from the
# table in scripts/port_facts.sh, the one home of the CPU <-> triplet facts:
# sets UNVEIL_TRIPLET and UNVEIL_QEMU.
function(unveil_cpu cpu)
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/port_facts.sh _rows REGEX "^# cpu ${cpu} ")
    list(LENGTH _rows _n)
    if(NOT _n EQUAL 1)
        message(FATAL_ERROR "no CPU ${cpu} in scripts/port_facts.sh")
    endif()
    string(REPLACE " " ";" _row "${_rows}")
    list(GET _row 4 _triplet)
    list(GET _row 5 _qemu)
    set(UNVEIL_TRIPLET ${_triplet} PARENT_SCOPE)
    set(UNVEIL_QEMU ${_qemu} PARENT_SCOPE)
endfunction()
