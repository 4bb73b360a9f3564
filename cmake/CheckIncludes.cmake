# cmake -DLIBRARY=<name> -DSOURCES_FILE=<file> -DFORBIDDEN=<dir>,<dir>... -DROOT=<source dir>
#       -DSTAMP=<file> -P
#
# Fails when a source of the library includes a header below one of the forbidden folders, the
# folders of the libraries it does not link. Every form of include is checked the way the compiler
# finds the header: in quotes or in angle brackets, from the root of the sources ("system/..."),
# relative to the including file ("../../system/...", or a name found beside it) or by an absolute
# path. Writes the stamp when every source passes.
string(REPLACE "," ";" forbidden "${FORBIDDEN}")
file(STRINGS "${SOURCES_FILE}" sources)
cmake_path(SET root NORMALIZE "${ROOT}/")

# The path below the root that pPath (absolute) names, or an empty text when it lies outside.
function(below_root path outVar)
    cmake_path(SET normal NORMALIZE "${path}")
    cmake_path(IS_PREFIX root "${normal}" NORMALIZE inside)
    set(result)
    if(inside)
        file(RELATIVE_PATH result "${root}" "${normal}")
    endif()
    set(${outVar} "${result}" PARENT_SCOPE)
endfunction()

set(faults)
foreach(source IN LISTS sources)
    cmake_path(GET source PARENT_PATH folder)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header
            "${line}")
        # Every place the header may be taken from: beside the source (quotes only, and only where
        # the file is) or written relative to it, and from the root of the sources.
        set(candidates)
        if(IS_ABSOLUTE "${header}")
            below_root("${header}" resolved)
            list(APPEND candidates "${resolved}")
        else()
            if(header MATCHES "^\\.\\.?/" OR (line MATCHES "include[ \t]*\"" AND
                                              EXISTS "${folder}/${header}"))
                below_root("${folder}/${header}" resolved)
                list(APPEND candidates "${resolved}")
            endif()
            if(NOT header MATCHES "^\\.\\.?/")
                below_root("${root}${header}" resolved)
                list(APPEND candidates "${resolved}")
            endif()
        endif()
        set(refused)
        foreach(candidate IN LISTS candidates)
            foreach(dir IN LISTS forbidden)
                cmake_path(IS_PREFIX dir "${candidate}" NORMALIZE under)
                if(under AND NOT refused)
                    set(refused "${candidate}")
                endif()
            endforeach()
        endforeach()
        if(refused)
            set(named "${header}")
            if(NOT refused STREQUAL header)
                string(APPEND named " (${refused})")
            endif()
            list(APPEND faults
                "${source}: includes ${named}, a header of a library above or beside ${LIBRARY}")
        endif()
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
