# Helpers shared by every area.

set(VELOMIRA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# The tests' own files are compiled without optimisation: they are most of the
# files to build, and the work they test runs in the optimised libraries.
set(VELOMIRA_TEST_OPTIMISATION -O0)

# The Qt Core and standard headers that nearly every file includes are
# compiled once, in velomira_pch, and every library and test reuses them (the
# tests' set, velomira_test_pch, adds the rest of Qt Core). Each set is
# compiled with its users' flags (optimisation, position-independent code,
# standard), which a precompiled header must share with them.
option(VELOMIRA_PCH "Precompile the Qt headers shared by every library and test" ON)
set(VELOMIRA_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
    <QtCore/QHash> <QtCore/QMap> <QtCore/QSet> <QtCore/QVariant> <QtCore/QDateTime> <QtCore/QUrl>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QFile> <QtCore/QFileInfo>
    <QtCore/QDir> <QtCore/QTimer> <QtCore/QPointer> <QtCore/QSharedPointer> <QtCore/QCoreApplication>
    <QtCore/QLoggingCategory> <QtCore/QDebug> <QtCore/QMetaType> <QtCore/QRegularExpression>
    <QtCore/QAbstractItemModel>
    <algorithm> <array> <chrono> <cmath> <functional> <map> <memory> <optional> <utility> <vector>)

# velomira_use_pch(<target> [TESTS]): <target>'s sources start from the shared
# precompiled headers (the tests' set with TESTS).
function(velomira_use_pch target)
    cmake_parse_arguments(P "TESTS" "" "" ${ARGN})
    if(NOT VELOMIRA_PCH)
        return()
    endif()
    set(host velomira_pch)
    if(P_TESTS)
        set(host velomira_test_pch)
    endif()
    if(NOT TARGET ${host})
        set(source "${PROJECT_BINARY_DIR}/${host}.cpp")
        file(CONFIGURE OUTPUT "${source}" CONTENT "// Only carries the precompiled headers.\n")
        add_library(${host} OBJECT "${source}")
        set_target_properties(${host} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
        target_compile_options(${host} PRIVATE ${VELOMIRA_WARNINGS})
        # Only Qt Core's definitions: a precompiled header is refused where a
        # macro it was made with is defined otherwise, and Qt Test defines
        # each test folder's QT_TESTCASE_BUILDDIR.
        target_link_libraries(${host} PRIVATE Qt6::Core)
        if(P_TESTS)
            target_compile_options(${host} PRIVATE ${VELOMIRA_TEST_OPTIMISATION})
            target_precompile_headers(${host} PRIVATE ${VELOMIRA_PCH_HEADERS} <QtCore/QtCore>)
        else()
            target_precompile_headers(${host} PRIVATE ${VELOMIRA_PCH_HEADERS})
        endif()
    endif()
    if(NOT P_TESTS)
        target_precompile_headers(${target} REUSE_FROM ${host})
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # By hand and on the test's own files only: the test's forced include
        # (testrunner.h) must come after the precompiled header, where CMake
        # puts its own last, and the test's moc unit is mostly empty.
        get_target_property(host_dir ${host} BINARY_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\.cpp$")
                set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -Winvalid-pch
                    "-include${host_dir}/CMakeFiles/${host}.dir/cmake_pch.hxx")
            endif()
        endforeach()
        add_dependencies(${target} ${host})
    endif()
endfunction()

# Libraries are unity builds (their sources compiled in batches); a name that
# two files of one library keep to themselves must therefore differ.
option(VELOMIRA_UNITY_BUILD "Build the libraries as unity builds" ON)
set(VELOMIRA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch of a library")
# File names (any folder) compiled on their own, outside the batches, until
# the names they clash on are renamed.
set(VELOMIRA_UNITY_SKIP)

# velomira_add_library(<area> SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
# Builds the static library velomira_<area>; headers are included as "<area>/file.h".
# LIBS are what its headers need and pass on to users; PRIVATE_LIBS only its sources.
function(velomira_add_library area)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(velomira_${area} STATIC ${A_SOURCES})
    target_include_directories(velomira_${area} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(velomira_${area} PRIVATE ${VELOMIRA_WARNINGS})
    target_link_libraries(velomira_${area} PUBLIC ${A_LIBS})
    if(A_PRIVATE_LIBS)
        target_link_libraries(velomira_${area} PRIVATE ${A_PRIVATE_LIBS})
    endif()
    velomira_use_pch(velomira_${area})
    if(VELOMIRA_UNITY_BUILD)
        set_target_properties(velomira_${area} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELOMIRA_UNITY_BATCH_SIZE})
        if(VELOMIRA_UNITY_SKIP)
            # At the end of the folder, so that sources added later count too.
            cmake_language(EVAL CODE "cmake_language(DEFER CALL _velomira_unity_skip velomira_${area})")
        endif()
    endif()
endfunction()

function(_velomira_unity_skip target)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        get_filename_component(file_name "${source}" NAME)
        if(file_name IN_LIST VELOMIRA_UNITY_SKIP)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# velomira_add_test(<name> SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [SERIAL])
# One Qt Test class, registered with CTest as <name>, run on the offscreen
# platform. SERIAL runs it alone: tests that play or decode video need the
# processor to keep real time.
#
# The tests of a folder share one program, velomira_tests_<folder>: <name> is
# an object library of the test's sources (so target_compile_definitions,
# target_link_libraries and the like on <name> work as on a program), and
# CTest runs `velomira_tests_<folder> <name>`, one process per test class.
# QTEST_MAIN in <name>.cpp registers the class instead of defining main (see
# tests/support/testrunner.h). A test without QTEST_*MAIN in <name>.cpp (one
# with a main of its own) stays a program of its own, and so does every test
# of a folder that sets VELOMIRA_TESTS_IN_RUNNER to OFF.
set(VELOMIRA_TESTS_IN_RUNNER ON)
function(velomira_add_test name)
    cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    set(in_runner OFF)
    if(VELOMIRA_TESTS_IN_RUNNER AND "${name}.cpp" IN_LIST T_SOURCES)
        file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp" test_mains
             REGEX "^[ \t]*QTEST_(GUILESS_|APPLESS_)?MAIN[ \t]*\\(")
        if(test_mains)
            set(in_runner ON)
        endif()
    endif()
    if(in_runner)
        _velomira_test_runner(runner)
        # A header shared by several tests of the folder is compiled (and
        # moc'ed) once in the program.
        get_property(runner_headers TARGET ${runner} PROPERTY VELOMIRA_RUNNER_HEADERS)
        set(sources)
        foreach(source IN LISTS T_SOURCES)
            if(source MATCHES "\\.h$")
                get_filename_component(source_path "${source}" ABSOLUTE)
                if(source_path IN_LIST runner_headers)
                    continue()
                endif()
                set_property(TARGET ${runner} APPEND PROPERTY VELOMIRA_RUNNER_HEADERS "${source_path}")
            endif()
            list(APPEND sources "${source}")
        endforeach()
        add_library(${name} OBJECT ${sources})
        target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS} ${VELOMIRA_TEST_OPTIMISATION})
        target_link_libraries(${name} PRIVATE Qt6::Test velomira_test_support ${T_LIBS})
        velomira_use_pch(${name} TESTS)
        set_property(SOURCE ${name}.cpp APPEND PROPERTY COMPILE_OPTIONS
            "-include${PROJECT_SOURCE_DIR}/tests/support/testrunner.h")
        target_link_libraries(${runner} PRIVATE ${name})
        add_test(NAME ${name} COMMAND ${runner} ${name})
    else()
        add_executable(${name} ${T_SOURCES})
        target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS} ${VELOMIRA_TEST_OPTIMISATION})
        target_link_libraries(${name} PRIVATE Qt6::Test velomira_test_support ${T_LIBS})
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_MEDIA_BACKEND=ffmpeg;${T_ENV}"
        TIMEOUT 600)
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_SERIAL)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()

# The test program of the current folder, made with its first test:
# velomira_tests_<folder below tests/, with _ for />.
function(_velomira_test_runner out)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REGEX REPLACE "[/.]" "_" folder "${folder}")
    set(runner velomira_tests_${folder})
    if(NOT TARGET ${runner})
        add_executable(${runner} "${PROJECT_SOURCE_DIR}/tests/support/testrunnermain.cpp")
        target_compile_options(${runner} PRIVATE ${VELOMIRA_WARNINGS})
        target_link_libraries(${runner} PRIVATE Qt6::Test)
    endif()
    set(${out} ${runner} PARENT_SCOPE)
endfunction()

# velomira_add_bench(<name> SOURCES ... [LIBS ...])
# A benchmark program with VELOMIRA_BUILD_BENCH; with only VELOMIRA_CHECK_BENCH
# its sources are compiled unoptimised and never linked, so that they keep
# building at little cost.
function(velomira_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(VELOMIRA_BUILD_BENCH)
        add_executable(${name} ${B_SOURCES})
        target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS})
    else()
        add_library(${name} OBJECT ${B_SOURCES})
        target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS} -O0)
    endif()
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()
