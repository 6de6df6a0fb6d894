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

# velomira_use_pch(<target>): <target>'s sources start from the shared
# precompiled headers. (A folder's test program starts from the tests' set,
# see _velomira_test_runner.)
function(velomira_use_pch target)
    if(VELOMIRA_PCH)
        _velomira_pch_host(velomira_pch)
        target_precompile_headers(${target} REUSE_FROM velomira_pch)
    endif()
endfunction()

# velomira_add_test_pch(): the target that carries the tests' set, made where
# the tests' folders start, so that where it is made (and so every test's
# include path) does not depend on which folder first holds a test. Only
# where the tests are built with GCC, which finds the made header beside the
# cmake_pch.hxx that the test programs include by hand: a test's forced
# include (testrunner.h) must come after it, where CMake puts its own last.
# (The libraries' set is made by the first library, always util/, at the
# bottom of the order.)
#
# The folders whose tests draw (those that set VELOMIRA_TESTS_GUI_PCH before
# their first test) start from a second set, velomira_test_gui_pch, which
# adds the Qt Gui, Qml and Quick headers that nearly each of their files
# parses.
set(VELOMIRA_TEST_GUI_PCH_HEADERS
    <QtGui/QGuiApplication> <QtGui/QImage> <QtGui/QColor> <QtGui/QPainter> <QtGui/QFont>
    <QtGui/QPalette> <QtGui/QScreen> <QtGui/QWindow> <QtGui/QPixmap>
    <QtQml/QQmlEngine> <QtQml/QQmlContext> <QtQml/QQmlComponent> <QtQml/QQmlApplicationEngine>
    <QtQuick/QQuickItem> <QtQuick/QQuickWindow> <QtQuick/QQuickView> <QtQuick/QQuickImageProvider>
    <QtQuick/QSGGeometryNode> <QtQuick/QSGRendererInterface>)
function(velomira_add_test_pch)
    if(VELOMIRA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        _velomira_pch_host(velomira_test_pch)
        _velomira_pch_host(velomira_test_gui_pch)
    endif()
endfunction()

# _velomira_include_test_pch(<target>): every source of <target> starts from
# the tests' set, or the drawing tests' set where the folder sets
# VELOMIRA_TESTS_GUI_PCH, where it exists (GCC only; see velomira_add_test_pch).
function(_velomira_include_test_pch target)
    set(host velomira_test_pch)
    if(VELOMIRA_TESTS_GUI_PCH)
        set(host velomira_test_gui_pch)
    endif()
    if(TARGET ${host})
        get_target_property(host_dir ${host} BINARY_DIR)
        target_compile_options(${target} PRIVATE -Winvalid-pch
            "-include${host_dir}/CMakeFiles/${host}.dir/cmake_pch.hxx")
        add_dependencies(${target} ${host})
    endif()
endfunction()

# velomira_test_program(<target>): a program of the tests' own that is not
# made by velomira_add_test (a test with a main of its own, the screenshot
# catalogue) is compiled as the tests are: unoptimised, from the tests'
# precompiled headers.
function(velomira_test_program target)
    target_compile_options(${target} PRIVATE ${VELOMIRA_WARNINGS} ${VELOMIRA_TEST_OPTIMISATION})
    _velomira_include_test_pch(${target})
endfunction()

function(_velomira_pch_host host)
    if(TARGET ${host})
        return()
    endif()
    set(source "${PROJECT_BINARY_DIR}/${host}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only carries the precompiled headers.\n")
    add_library(${host} OBJECT "${source}")
    set_target_properties(${host} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${host} PRIVATE ${VELOMIRA_WARNINGS})
    # Only Qt Core's definitions: a precompiled header is refused where a
    # macro it was made with is defined otherwise, and Qt Test defines each
    # test folder's QT_TESTCASE_BUILDDIR.
    target_link_libraries(${host} PRIVATE Qt6::Core)
    if(host STREQUAL "velomira_test_pch")
        target_compile_options(${host} PRIVATE ${VELOMIRA_TEST_OPTIMISATION})
        target_precompile_headers(${host} PRIVATE ${VELOMIRA_PCH_HEADERS} <QtCore/QtCore>)
    elseif(host STREQUAL "velomira_test_gui_pch")
        # The modules every drawing test folder links, so that their macros
        # are defined alike where the set is used.
        target_link_libraries(${host} PRIVATE Qt6::Gui Qt6::Qml Qt6::Quick)
        target_compile_options(${host} PRIVATE ${VELOMIRA_TEST_OPTIMISATION})
        target_precompile_headers(${host} PRIVATE ${VELOMIRA_PCH_HEADERS} <QtCore/QtCore>
            ${VELOMIRA_TEST_GUI_PCH_HEADERS})
    else()
        target_precompile_headers(${host} PRIVATE ${VELOMIRA_PCH_HEADERS})
    endif()
endfunction()

# Libraries and the folders' test programs are unity builds (their sources
# compiled in batches); a name that two files of one library or test folder
# keep to themselves must therefore differ.
option(VELOMIRA_UNITY_BUILD "Build the libraries and test programs as unity builds" ON)
set(VELOMIRA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch of a library")
# Sources per unity batch of a folder's test program: not a cache entry, so
# that every build dir batches the tests as a fresh clone does (a name that
# clashes only in a bigger batch shows everywhere).
set(VELOMIRA_TEST_UNITY_BATCH_SIZE 16)
# File names (any folder) compiled on their own, outside the batches, until
# the names they clash on are renamed.
set(VELOMIRA_UNITY_SKIP)

# velomira_use_qt_private(<target> <Qt6::...Private>... [PUBLIC])
# The fence around Qt's private classes: where the build has them
# (VELOMIRA_QT_PRIVATE, on by default only on the Qt they were written
# against), <target> links the private modules (PUBLIC where its headers
# include private ones) and its own sources see VELOMIRA_QT_PRIVATE, inside
# which they keep every private include and use; elsewhere it does nothing.
# Sources written wholly against private classes are added only
# if(VELOMIRA_QT_PRIVATE). A test's name takes it as its target does; the
# check tst_qtprivatefence fails where a unit of a build without them still
# compiles against a private header.
function(velomira_use_qt_private target)
    if(NOT VELOMIRA_QT_PRIVATE)
        return()
    endif()
    cmake_parse_arguments(P "PUBLIC" "" "" ${ARGN})
    set(visibility PRIVATE)
    if(P_PUBLIC)
        set(visibility PUBLIC)
    endif()
    target_link_libraries(${target} ${visibility} ${P_UNPARSED_ARGUMENTS})
    target_compile_definitions(${target} PRIVATE VELOMIRA_QT_PRIVATE)
endfunction()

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

# velomira_add_test(<name> SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [REAL_TIME])
# One Qt Test class, registered with CTest as <name>, run on the offscreen
# platform. REAL_TIME marks a test that plays or decodes video on the real
# clock: such tests run one at a time, beside the other tests but never beside
# each other. Each needs a share of a core to keep time, not the machine: run
# alone, they would add all their minutes of playing to the run.
#
# The tests of a folder share one program, velomira_tests_<folder>, which
# compiles their sources itself, so that moc runs once per folder and not once
# per test class; CTest runs `velomira_tests_<folder> <name>`, one process per
# test class. <name> is a target that builds nothing: what the folder sets on
# it with target_compile_definitions, target_compile_options,
# target_include_directories, target_link_libraries and add_dependencies goes,
# at the end of the folder, to the test's own sources and to the program.
# QTEST_MAIN in <name>.cpp registers the class instead of defining main (see
# tests/support/testrunner.h). A test without QTEST_*MAIN in <name>.cpp (one
# with a main of its own) stays a program of its own, and so does every test
# of a folder that sets VELOMIRA_TESTS_IN_RUNNER to OFF.
set(VELOMIRA_TESTS_IN_RUNNER ON)
function(velomira_add_test name)
    cmake_parse_arguments(T "REAL_TIME" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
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
        # A source shared by several tests of the folder is compiled (and
        # moc'ed) once in the program.
        get_target_property(runner_sources ${runner} SOURCES)
        set(sources)
        set(new_sources)
        foreach(source IN LISTS T_SOURCES)
            get_filename_component(source_path "${source}" ABSOLUTE)
            list(APPEND sources "${source_path}")
            if(NOT source_path IN_LIST runner_sources)
                list(APPEND new_sources "${source_path}")
            endif()
        endforeach()
        target_sources(${runner} PRIVATE ${new_sources})
        target_link_libraries(${runner} PRIVATE ${T_LIBS})
        # Its only source is compiled by nobody; it keeps the target valid.
        add_library(${name} OBJECT "${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt")
        set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX EXCLUDE_FROM_ALL ON AUTOMOC OFF
            VELOMIRA_TEST_SOURCES "${sources}")
        set_property(TARGET ${runner} APPEND PROPERTY VELOMIRA_RUNNER_TESTS ${name})
        add_test(NAME ${name} COMMAND ${runner} ${name})
    else()
        add_executable(${name} ${T_SOURCES})
        velomira_test_program(${name})
        target_link_libraries(${name} PRIVATE Qt6::Test velomira_test_support ${T_LIBS})
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_MEDIA_BACKEND=ffmpeg;${T_ENV}"
        TIMEOUT 600)
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if(T_REAL_TIME)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK velomira_real_time_video)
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
        target_compile_options(${runner} PRIVATE ${VELOMIRA_WARNINGS} ${VELOMIRA_TEST_OPTIMISATION})
        target_link_libraries(${runner} PRIVATE Qt6::Test velomira_test_support)
        # The precompiled header is forced on the whole program, so that its
        # files can be compiled in batches; testrunner.h comes after it.
        _velomira_include_test_pch(${runner})
        # The tests' files are most of the tree's units, and each spends most
        # of its time on the headers it shares with the rest of its folder.
        # A file that sets definitions, options or include folders of its own
        # stays out of the batches (CMake's rule).
        if(VELOMIRA_UNITY_BUILD)
            set_target_properties(${runner} PROPERTIES
                UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELOMIRA_TEST_UNITY_BATCH_SIZE})
            # testrunner.h heads each batch and each file compiled alone, not
            # the program's moc unit, which has no use for Qt Test's headers.
            set_target_properties(${runner} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
                "#include \"${PROJECT_SOURCE_DIR}/tests/support/testrunner.h\"")
            # In a batch a test class is defined in an included file, so GCC
            # takes its members of the file's own types for a header's.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${runner} PRIVATE -Wno-subobject-linkage)
            endif()
        else()
            target_compile_options(${runner} PRIVATE "-include${PROJECT_SOURCE_DIR}/tests/support/testrunner.h")
        endif()
        # At the end of the folder, once its CMakeLists.txt has set what it
        # sets on each test.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _velomira_test_runner_finish ${runner})")
    endif()
    set(${out} ${runner} PARENT_SCOPE)
endfunction()

# Hands what the folder set on each test's target to the test's sources (its
# definitions, options and include folders, which the other tests of the
# program do not see) and to the program (its links and dependencies).
function(_velomira_test_runner_finish runner)
    if(VELOMIRA_UNITY_BUILD AND VELOMIRA_UNITY_SKIP)
        _velomira_unity_skip(${runner})
    endif()
    get_property(tests TARGET ${runner} PROPERTY VELOMIRA_RUNNER_TESTS)
    # What the folder gives every target (a test's target starts with it, as
    # the program did) is the program's already; what every test sets goes
    # on the program too. Only the rest goes on a test's own sources, which
    # it keeps out of the batches.
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
        get_target_property(own ${runner} ${property})
        if(NOT own)
            set(own)
        endif()
        set(common)
        set(first ON)
        foreach(test IN LISTS tests)
            get_target_property(values ${test} ${property})
            if(NOT values)
                set(values)
            endif()
            if(values AND own)
                list(REMOVE_ITEM values ${own})
            endif()
            if(first)
                set(common ${values})
                set(first OFF)
            else()
                foreach(value IN LISTS common)
                    if(NOT value IN_LIST values)
                        list(REMOVE_ITEM common "${value}")
                    endif()
                endforeach()
            endif()
            set(values_${test} ${values})
        endforeach()
        if(common)
            set_property(TARGET ${runner} APPEND PROPERTY ${property} ${common})
        endif()
        foreach(test IN LISTS tests)
            set(values ${values_${test}})
            if(values AND common)
                list(REMOVE_ITEM values ${common})
            endif()
            if(values)
                get_target_property(sources ${test} VELOMIRA_TEST_SOURCES)
                set_property(SOURCE ${sources} APPEND PROPERTY ${property} ${values})
            endif()
        endforeach()
    endforeach()
    if(VELOMIRA_UNITY_BUILD)
        _velomira_lone_sources_include_runner(${runner})
    endif()
    foreach(test IN LISTS tests)
        get_target_property(libraries ${test} LINK_LIBRARIES)
        if(libraries)
            target_link_libraries(${runner} PRIVATE ${libraries})
        endif()
        get_target_property(dependencies ${test} MANUALLY_ADDED_DEPENDENCIES)
        if(dependencies)
            add_dependencies(${runner} ${dependencies})
        endif()
    endforeach()
endfunction()

# The files of a test program that CMake keeps out of its batches (own
# definitions, options or include folders, or kept out by name) get
# testrunner.h forced in, which the batches get at their head.
function(_velomira_lone_sources_include_runner runner)
    get_target_property(sources ${runner} SOURCES)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
            continue()
        endif()
        set(alone OFF)
        foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                         SKIP_UNITY_BUILD_INCLUSION)
            get_source_file_property(value ${source} ${property})
            if(value)
                set(alone ON)
            endif()
        endforeach()
        if(alone)
            set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS
                "-include${PROJECT_SOURCE_DIR}/tests/support/testrunner.h")
        endif()
    endforeach()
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
        target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS} ${VELOMIRA_TEST_OPTIMISATION})
        # Unoptimised like the tests, so their precompiled Qt Core serves
        # these sources too (and halves what they cost).
        _velomira_include_test_pch(${name})
    endif()
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# Qt's project set-up turns moc on for every target, and each target with moc
# on compiles a unit of its own even where moc finds nothing to do. At the end
# of the tree's set-up, moc goes off for the targets whose own files (and the
# headers beside them) declare nothing moc reads. The files read for that are
# configure dependencies: a Q_OBJECT written into one later runs CMake again,
# which turns moc back on, instead of a link that misses the class's vtable.
function(velomira_automoc_only_where_needed)
    set_property(GLOBAL PROPERTY VELOMIRA_MOC_SCANNED)
    _velomira_automoc_walk("${PROJECT_SOURCE_DIR}")
    get_property(scanned GLOBAL PROPERTY VELOMIRA_MOC_SCANNED)
    list(REMOVE_DUPLICATES scanned)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
endfunction()

function(_velomira_automoc_walk dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        get_target_property(type ${target} TYPE)
        # A QML module's type registration reads what moc writes of its types.
        get_target_property(qml_uri ${target} QT_QML_MODULE_URI)
        if(automoc AND NOT qml_uri AND NOT type STREQUAL "INTERFACE_LIBRARY")
            _velomira_needs_moc(${target} needed scanned)
            if(NOT needed)
                set_target_properties(${target} PROPERTIES AUTOMOC OFF)
                set_property(GLOBAL APPEND PROPERTY VELOMIRA_MOC_SCANNED ${scanned})
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _velomira_automoc_walk("${subdir}")
    endforeach()
endfunction()

# Whether a target needs moc: some file of its own declares a Qt meta-object,
# or one of them is made during the build (moc may have to read it then).
# <files_out> gets the files read to tell, where it does not.
function(_velomira_needs_moc target out files_out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(${out} ON PARENT_SCOPE)
    set(read)
    if(NOT sources)
        set(${out} OFF PARENT_SCOPE)
        set(${files_out} "" PARENT_SCOPE)
        return()
    endif()
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            return()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        # What rcc makes (resources, compiled QML) has nothing for moc.
        if(path MATCHES "/\\.rcc/|/qrc_[^/]*\\.cpp$")
            continue()
        endif()
        get_source_file_property(generated "${path}" TARGET_DIRECTORY ${target} GENERATED)
        if(generated OR NOT EXISTS "${path}")
            return()
        endif()
        # moc also reads the header beside each source.
        get_filename_component(stem "${path}" NAME_WLE)
        get_filename_component(folder "${path}" DIRECTORY)
        foreach(file IN ITEMS "${path}" "${folder}/${stem}.h")
            if(EXISTS "${file}" AND file MATCHES "\\.(h|hpp|cpp|cxx|cc)$")
                file(STRINGS "${file}" declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA")
                if(declarations)
                    return()
                endif()
                list(APPEND read "${file}")
            endif()
        endforeach()
    endforeach()
    set(${out} OFF PARENT_SCOPE)
    set(${files_out} ${read} PARENT_SCOPE)
endfunction()
