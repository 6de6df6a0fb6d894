# Helpers shared by every area.

set(VELOMIRA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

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
endfunction()

# velomira_add_test(<name> SOURCES ... [LIBS ...] [ENV ...] [LABELS ...] [SERIAL])
# One Qt Test program, registered with CTest, run on the offscreen platform.
# SERIAL runs it alone: tests that play or decode video need the processor to
# keep real time.
function(velomira_add_test name)
    cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS})
    target_link_libraries(${name} PRIVATE Qt6::Test velomira_test_support ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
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

# velomira_add_bench(<name> SOURCES ... [LIBS ...])
function(velomira_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_compile_options(${name} PRIVATE ${VELOMIRA_WARNINGS})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()
