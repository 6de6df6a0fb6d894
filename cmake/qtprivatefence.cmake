# cmake -DCOMPILE_COMMANDS=<compile_commands.json> -DQT_VERSION=<x.y.z>
#       -DWITH_QT_PRIVATE=<ON|OFF> [-DALLOWED_TARGETS=<target>...] -P qtprivatefence.cmake
#
# Reads every unit a build compiles (the compile commands CMake writes) and
# names each one whose include folders hold Qt's private headers: Qt keeps
# them in a folder named after its version below each module's
# (QtQuick/6.4.2/QtQuick/private/...), and only the private targets add it.
# Units of ALLOWED_TARGETS (and of the targets Qt's QML tools make for them:
# <target>_qmlcache, <target>_resources_<n>) may: the compiled QML is Qt's
# own tools' code, made for the Qt that builds it.
#
# Without Qt's private parts (WITH_QT_PRIVATE off) a unit that compiles
# against them fails the check. With them, the check must find some, or it
# no longer sees what it looks for.
foreach(required COMPILE_COMMANDS QT_VERSION WITH_QT_PRIVATE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "qtprivatefence.cmake: ${required} is not set")
    endif()
endforeach()
if(NOT EXISTS "${COMPILE_COMMANDS}")
    message(FATAL_ERROR "qtprivatefence.cmake: no ${COMPILE_COMMANDS} (CMAKE_EXPORT_COMPILE_COMMANDS)")
endif()

string(REPLACE "." "\\." version "${QT_VERSION}")
set(private_folder "(-I|-isystem )([^ ]*/Qt[A-Za-z0-9]+/${version})([/ \"]|$)")

# One line per key; the characters that CMake's lists treat specially are
# of no use to the check and are blotted out first.
file(READ "${COMPILE_COMMANDS}" text)
string(REPLACE ";" " " text "${text}")
string(REPLACE "[" "(" text "${text}")
string(REPLACE "]" ")" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(found)
set(found_count 0)
set(allowed_count 0)
set(units 0)
set(command "")
foreach(line IN LISTS lines)
    if(line MATCHES "^ *\"command\": \"(.*)\",?$")
        set(command "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *\"file\": \"(.*)\",?$")
        set(file "${CMAKE_MATCH_1}")
        math(EXPR units "${units} + 1")
        if(command MATCHES "${private_folder}")
            set(folder "${CMAKE_MATCH_2}")
            set(target "?")
            if(command MATCHES " -o [^ ]*CMakeFiles/([^/ ]+)\\.dir/")
                set(target "${CMAKE_MATCH_1}")
            endif()
            set(allowed OFF)
            foreach(module IN LISTS ALLOWED_TARGETS)
                if(target MATCHES "^${module}(_qmlcache|_resources_[0-9]+)?$")
                    set(allowed ON)
                endif()
            endforeach()
            if(allowed)
                math(EXPR allowed_count "${allowed_count} + 1")
            else()
                list(APPEND found "  ${file} (${target}): ${folder}")
                math(EXPR found_count "${found_count} + 1")
            endif()
        endif()
        set(command "")
    endif()
endforeach()

if(units EQUAL 0)
    message(FATAL_ERROR "qtprivatefence.cmake: no unit in ${COMPILE_COMMANDS}")
endif()
if(WITH_QT_PRIVATE)
    if(found_count EQUAL 0)
        message(FATAL_ERROR "Of ${units} units, none compiles against Qt ${QT_VERSION}'s private headers, in a "
                            "build with Qt's private parts: the check no longer sees them.")
    endif()
    message(STATUS "Of ${units} units, ${found_count} compile against Qt ${QT_VERSION}'s private headers, as a "
                   "build with Qt's private parts (VELOMIRA_QT_PRIVATE) may.")
else()
    if(found_count GREATER 0)
        list(JOIN found "\n" listing)
        message(FATAL_ERROR "Built without Qt's private parts (VELOMIRA_QT_PRIVATE off), ${found_count} of ${units} "
                            "units still compile against Qt ${QT_VERSION}'s private headers; fence each use with "
                            "velomira_use_qt_private() and #ifdef VELOMIRA_QT_PRIVATE:\n${listing}")
    endif()
    message(STATUS "Of ${units} units, none compiles against Qt ${QT_VERSION}'s private headers but the "
                   "${allowed_count} that Qt's QML tools made for ${ALLOWED_TARGETS}.")
endif()
