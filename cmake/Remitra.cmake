# remitra_library(<name> DIRS <dir>... [QT <component>...] [DEPS <target>...]
#                 [TESTLIBS <target>...] [UI])
#
# Declares one static library from every .cpp below its folders, and its GoogleTest binary from
# every .cpp below tests/<dir>. A folder belongs to one library with everything below it, so that
# the tree of folders shows the libraries and their layers. Only a library marked UI may link Qt
# Widgets, so that logic stays usable without a display. A source of a library may include headers
# of its own folders and of the libraries it depends on (directly or through others), never one of
# a library above it or beside it: the build checks every source before it compiles the library.
set(REMITRA_PCH_HEADERS <QString> <QStringList> <QList> <QHash> <QVariant> <QDateTime> <memory>
    <functional>)

add_library(remitra_testmain STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_include_directories(remitra_testmain PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(remitra_testmain PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest
    GTest::gmock)
# The mouse and key clicks of QTest drive windows as a user does. Its headers are reached as
# <QtTest/...> through Qt's own include folder, so only the test programs' link needs it.
target_link_libraries(remitra_testmain INTERFACE "$<LINK_ONLY:Qt6::Test>")
target_compile_definitions(remitra_testmain PUBLIC
    REMITRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    REMITRA_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata"
    REMITRA_BINARY_DIR="${CMAKE_BINARY_DIR}")

# The libraries all precompile the same headers, and so do the test programs: the first target of
# each kind makes the precompiled header and the others use it. One of its own per target put 31
# copies of 125-165 MB each in the build folder (4.5 of its 5.4 GB), which a clean build on a
# small disk could not hold, and each copy took a compiler run of its own.
function(remitra_precompiled_headers target ownerProperty)
    get_property(owner GLOBAL PROPERTY ${ownerProperty})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY ${ownerProperty} ${target})
    endif()
endfunction()

function(remitra_library name)
    cmake_parse_arguments(ARG "UI" "" "DIRS;QT;DEPS;TESTLIBS" ${ARGN})
    if(NOT ARG_UI AND "Widgets" IN_LIST ARG_QT)
        message(FATAL_ERROR "${name}: Qt Widgets is only for UI libraries (mark it UI)")
    endif()
    if(NOT ARG_UI)
        foreach(dep IN LISTS ARG_DEPS)
            if(TARGET ${dep})
                get_target_property(depUi ${dep} REMITRA_UI)
                if(depUi)
                    message(FATAL_ERROR "${name}: a non-UI library cannot depend on UI library ${dep}")
                endif()
            endif()
        endforeach()
    endif()

    get_property(takenDirs GLOBAL PROPERTY REMITRA_LIBRARY_DIRS)
    foreach(dir IN LISTS ARG_DIRS)
        foreach(taken IN LISTS takenDirs)
            cmake_path(IS_PREFIX taken "${dir}" NORMALIZE inside)
            cmake_path(IS_PREFIX dir "${taken}" NORMALIZE around)
            if(inside OR around)
                message(FATAL_ERROR "${name}: folder ${dir} overlaps ${taken}, a folder of another "
                                    "library; every library is a folder of its own")
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY REMITRA_LIBRARY_DIRS ${ARG_DIRS})

    set(sources)
    set(testSources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
        file(GLOB_RECURSE foundTests CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${dir}/*.h)
        list(APPEND testSources ${foundTests})
    endforeach()

    set(qtTargets)
    foreach(component IN LISTS ARG_QT)
        list(APPEND qtTargets Qt6::${component})
    endforeach()

    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES REMITRA_UI "${ARG_UI}" REMITRA_DIRS "${ARG_DIRS}"
        REMITRA_DEPS "${ARG_DEPS}" REMITRA_SOURCES "${sources}")
    set_property(GLOBAL APPEND PROPERTY REMITRA_LIBRARIES ${name})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${qtTargets} ${ARG_DEPS})
    remitra_precompiled_headers(${name} REMITRA_PCH_OWNER ${REMITRA_PCH_HEADERS})

    if(testSources)
        add_executable(test_${name} ${testSources})
        target_link_libraries(test_${name} PRIVATE ${name} remitra_testmain ${ARG_TESTLIBS})
        # Above the base library the tests run in the program's world, with the system library's
        # services installed as the program installs them at start-up.
        if(NOT name STREQUAL "base")
            target_sources(test_${name} PRIVATE
                ${CMAKE_SOURCE_DIR}/tests/support/InstallSystemServices.cpp)
        endif()
        # The tests' own precompiled header also gives every test source the readable QString
        # printer, so all of them agree on how a failing comparison shows a text.
        # GoogleTest's headers weigh more than most test sources, so they are compiled once.
        remitra_precompiled_headers(test_${name} REMITRA_TEST_PCH_OWNER ${REMITRA_PCH_HEADERS}
            <gtest/gtest.h> <gmock/gmock.h> ${CMAKE_SOURCE_DIR}/tests/support/PrintQString.h)
        add_test(NAME ${name} COMMAND test_${name})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
    endif()
endfunction()

# The project's libraries that pTarget links, directly or through others.
function(remitra_library_closure target outVar)
    set(result)
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        get_target_property(deps ${current} REMITRA_DEPS)
        foreach(dep IN LISTS deps)
            if(TARGET ${dep} AND NOT dep IN_LIST result)
                get_target_property(depDirs ${dep} REMITRA_DIRS)
                if(depDirs)
                    list(APPEND result ${dep})
                    list(APPEND pending ${dep})
                endif()
            endif()
        endforeach()
    endwhile()
    set(${outVar} ${result} PARENT_SCOPE)
endfunction()

# Run once every library is declared: each library's sources are checked against the folders of
# the libraries it does not link, so that the layers stay one direction (base below system below
# the rest) and a wrong include fails the build where it is written, not at the link.
function(remitra_check_includes)
    get_property(libraries GLOBAL PROPERTY REMITRA_LIBRARIES)
    foreach(library IN LISTS libraries)
        remitra_library_closure(${library} allowed)
        list(APPEND allowed ${library})
        set(forbidden)
        foreach(other IN LISTS libraries)
            if(NOT other IN_LIST allowed)
                get_target_property(otherDirs ${other} REMITRA_DIRS)
                list(APPEND forbidden ${otherDirs})
            endif()
        endforeach()
        get_target_property(sources ${library} REMITRA_SOURCES)
        set(listFile ${CMAKE_BINARY_DIR}/includes/${library}.sources)
        set(stamp ${CMAKE_BINARY_DIR}/includes/${library}.checked)
        string(REPLACE ";" "\n" sourceLines "${sources}")
        file(CONFIGURE OUTPUT ${listFile} CONTENT "${sourceLines}\n")
        string(REPLACE ";" "," forbiddenText "${forbidden}")
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -DLIBRARY=${library} -DSOURCES_FILE=${listFile}
                "-DFORBIDDEN=${forbiddenText}" -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
                -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
            DEPENDS ${sources} ${listFile} ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
            COMMENT "Checking the includes of ${library}"
            VERBATIM)
        add_custom_target(${library}_includes DEPENDS ${stamp})
        add_dependencies(${library} ${library}_includes)
    endforeach()
    # The check itself, on sources of the base library: each row names a source and what the check
    # says of it; a source that includes only what it may passes without a word.
    set(rows
        "includes|BaseIncludesSystem.cpp|BaseIncludesSystem.cpp: includes system/shell/TQuorTrash.h,"
        "includes_angled|BaseIncludesSystemAngled.cpp|BaseIncludesSystemAngled.cpp: includes system/shell/TQuorTrash.h,"
        "includes_relative|BaseIncludesSystemRelative.cpp|BaseIncludesSystemRelative.cpp: includes \\.\\./\\.\\./\\.\\./system/shell/TQuorTrash.h \\(system/shell/TQuorTrash.h\\),"
        "includes_detour|BaseIncludesSystemDetour.cpp|BaseIncludesSystemDetour.cpp: includes core/\\.\\./system/shell/TQuorTrash.h \\(system/shell/TQuorTrash.h\\),"
        "includes_allowed|BaseIncludesBase.cpp|")
    foreach(row IN LISTS rows)
        string(REPLACE "|" ";" row "${row}")
        list(GET row 0 name)
        list(GET row 1 file)
        list(GET row 2 expected)
        set(listFile ${CMAKE_BINARY_DIR}/includes/${name}.sources)
        file(CONFIGURE OUTPUT ${listFile}
            CONTENT "${CMAKE_SOURCE_DIR}/tests/data/includes/${file}\n")
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DLIBRARY=base -DSOURCES_FILE=${listFile}
            -DFORBIDDEN=system -DROOT=${CMAKE_SOURCE_DIR}
            -DSTAMP=${CMAKE_BINARY_DIR}/includes/${name}.checked
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake)
        if(expected)
            set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
        else()
            set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "includes ")
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL remitra_check_includes)
