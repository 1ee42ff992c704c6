# End-to-end tests of the standalone program. Each test starts its own virtual display (Xvfb), its
# own JACK server and the real program with a temporary HOME, and drives it with xdotool.
if(ORVANTA_BUILD_APP)
    orvanta_add_test_program(e2e_tests
        ${CMAKE_CURRENT_LIST_DIR}/ShellSession.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneStateTests.cpp)
    target_compile_definitions(e2e_tests PRIVATE
        ORVANTA_STANDALONE_PATH="$<TARGET_FILE:OrvantaTrial_Standalone>")
    add_dependencies(e2e_tests OrvantaTrial_Standalone)
    orvanta_register_test(e2e COMMAND e2e_tests LABELS "e2e")
    set_tests_properties(e2e PROPERTIES TIMEOUT 600)
    # The test process itself needs no display. Without DISPLAY, JUCE would connect to :0, which
    # may be another program's display and end before this process does.
    set_property(TEST e2e APPEND PROPERTY ENVIRONMENT "DISPLAY=:65535")
endif()
