# cmake -DLIBRARY=<name> -DSOURCES_FILE=<file> -DFORBIDDEN=<dir>,<dir>... -DSTAMP=<file> -P
#
# Fails when a source of the library includes a header below one of the forbidden folders, the
# folders of the libraries it does not link. Writes the stamp when every source passes.
string(REPLACE "," ";" forbidden "${FORBIDDEN}")
file(STRINGS "${SOURCES_FILE}" sources)
set(faults)
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
        foreach(dir IN LISTS forbidden)
            string(LENGTH "${dir}/" prefixLength)
            string(SUBSTRING "${header}" 0 ${prefixLength} prefix)
            if(prefix STREQUAL "${dir}/")
                list(APPEND faults "${source}: includes ${header}, a header of a library above or beside ${LIBRARY}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    # One unwrapped line per include, so that an editor can jump to it.
    foreach(fault IN LISTS faults)
        message(NOTICE "${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "${LIBRARY}: ${count} include(s) of a library above or beside it")
endif()
file(TOUCH "${STAMP}")
