# tvc_soname(<out-var> <pkg-config prefix> <library name>)
# The soname of a library that pkg-config found (e.g. "libldap-2.5.so.0"),
# read from the library itself, for code that opens the library at its first
# use instead of linking it.
function(tvc_soname out prefix name)
    find_library(tvc_soname_${name} NAMES ${name} HINTS ${${prefix}_LIBRARY_DIRS} NO_CACHE)
    if(NOT tvc_soname_${name})
        message(FATAL_ERROR "lib${name} not found")
    endif()
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${tvc_soname_${name}}
        OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed OR NOT dump MATCHES "SONAME +([^\n ]+)")
        message(FATAL_ERROR "cannot read the soname of ${tvc_soname_${name}}")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
