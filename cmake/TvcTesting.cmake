# tvc_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [LABELS <labels...>] [ENVIRONMENT <VAR=value...>]
#               [WRAPPER <program>])
#
# One GoogleTest executable per test file group, registered as one ctest test.
# GUI tests get a QApplication from the shared main and run offscreen unless
# they carry the label x11, which means they need the X server of xvfb-run.
# WRAPPER runs the test executable through a program, e.g. tests/support/with-keyring.sh.
function(tvc_add_test name)
    cmake_parse_arguments(T "GUI" "WRAPPER" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    # Durations a test compares print as milliseconds in its failures, in every source alike.
    target_compile_options(${name}
                           PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-include${PROJECT_SOURCE_DIR}/tests/support/durationPrinter.h>)
    if(T_GUI)
        target_link_libraries(${name} PRIVATE ${T_LIBS} tvc_test_support_gui GTest::gtest Qt6::Test Qt6::Widgets)
    else()
        target_link_libraries(${name} PRIVATE ${T_LIBS} tvc_test_support GTest::gtest_main)
    endif()
    if(T_WRAPPER)
        add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set(env "TVC_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp" ${T_ENVIRONMENT})
    if(NOT "x11" IN_LIST T_LABELS)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    if("x11" IN_LIST T_LABELS)
        # One X display for the whole run: windows of two tests would overlap, and a
        # display has only one system tray.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK x11-display)
    endif()
endfunction()

# tvc_add_test_variant(<name> <test> [ARGS <arguments...>] ENVIRONMENT <VAR=value...>)
#
# Runs the executable of a test made by tvc_add_test (not through a WRAPPER) once more, as the
# ctest test <name>, with these arguments and variables as well: for code that takes another way
# where one of them is set. The variant has the test's environment, labels and X display lock.
function(tvc_add_test_variant name test)
    cmake_parse_arguments(T "" "" "ARGS;ENVIRONMENT" ${ARGN})
    add_test(NAME ${name} COMMAND ${test} ${T_ARGS})
    get_test_property(${test} ENVIRONMENT env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};${T_ENVIRONMENT}" TIMEOUT 300)
    get_test_property(${test} LABELS labels)
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    get_test_property(${test} RESOURCE_LOCK lock)
    if(lock)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${lock}")
    endif()
endfunction()
