# Run by cpack on the staged package, before it packs it
# (CPACK_PRE_BUILD_SCRIPTS): strips the program as Debian's dh_strip does,
# the symbols and the compiler's .comment and .note sections alike.
file(GLOB_RECURSE _unveil_programs "${CPACK_TEMPORARY_DIRECTORY}/game")
list(FILTER _unveil_programs INCLUDE REGEX "/lib/games/unveil/game$")
if(NOT _unveil_programs)
    message(FATAL_ERROR "no lib/games/unveil/game under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(program ${_unveil_programs})
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
        RESULT_VARIABLE _unveil_status)
    if(NOT _unveil_status EQUAL 0)
        message(FATAL_ERROR "strip failed on ${program}")
    endif()
endforeach()
