# End-to-end tests of the standalone program. Each test starts its own virtual display (Xvfb), its
# own JACK server and the real program with a temporary HOME, and drives it with xdotool.
if(ORVANTA_BUILD_APP)
    orvanta_add_test_program(e2e_tests
        ${CMAKE_CURRENT_LIST_DIR}/ChildProcess.cpp
        ${CMAKE_CURRENT_LIST_DIR}/JackClientLocks.cpp
        ${CMAKE_CURRENT_LIST_DIR}/JackRecorder.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MachineWideLock.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PrivateJackServer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ShellSession.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HarnessTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StandaloneStateTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/QuitSignalTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DamagedSettingsTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RunScriptTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RunScriptLaunch.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RunScriptStopTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RunScriptServerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RunScriptSignalTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PeriodChangeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SlowSettingsTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/QuitSignalBurstTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/IgnoredSignalTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/QuitWithMenuOpenTests.cpp)
    target_include_directories(e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    # The tests record the program's outputs through a JACK client of their own.
    pkg_check_modules(ORVANTA_E2E_JACK REQUIRED IMPORTED_TARGET jack)
    target_link_libraries(e2e_tests PRIVATE PkgConfig::ORVANTA_E2E_JACK)
    target_compile_definitions(e2e_tests PRIVATE
        ORVANTA_STANDALONE_PATH="$<TARGET_FILE:OrvantaTrial_Standalone>"
        ORVANTA_RUN_SCRIPT_PATH="${PROJECT_SOURCE_DIR}/scripts/run"
        ORVANTA_SIGNAL_RECORDER_PATH="${CMAKE_CURRENT_LIST_DIR}/record-quit-signals")
    add_dependencies(e2e_tests OrvantaTrial_Standalone)

    # One ctest entry per area, so that they run side by side; each starts the program several
    # times (a few seconds each).
    #
    # Entries run in parallel with any number of others (ctest -j N), and other test runs on the
    # machine may run at the same time. A test starts what it needs through ShellSession (or its
    # parts: createTemporaryFolder, ChildProcess, PrivateJackServer, startJackServer,
    # JackClientLocks) and never uses a fixed path, display number or JACK server name: its folder
    # is created atomically, its display is one that Xvfb's lock gave it, its JACK servers have
    # names that a machine-wide lock gives it alone, and JACK clients of fixed names (the
    # program's, JACK's tools') open and close only under their names' locks. At most four of the
    # tests' JACK servers run on the machine at once (JACK's registry holds eight); a test waits
    # for a free one.
    function(orvanta_register_e2e name filter)
        orvanta_register_test(${name} COMMAND e2e_tests --gtest_filter=${filter} LABELS "e2e")
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
        # The test process itself needs no display. Without DISPLAY, JUCE would connect to :0,
        # which may be another program's display and end before this process does. No JACK client
        # of the test starts a server by itself (under a name that another test may hold).
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "DISPLAY=:65535;JACK_NO_START_SERVER=1")
    endfunction()

    orvanta_register_e2e(e2e_harness "Harness.*")
    orvanta_register_e2e(e2e_state "StandaloneState.*")
    orvanta_register_e2e(e2e_quit "Signals/QuitSignal.*:KilledProgram.*")
    # The damaged-settings cases are the longest area: two entries, one per settings file.
    orvanta_register_e2e(e2e_damaged_shell "Kinds/DamagedSettings.*/Shell_*")
    orvanta_register_e2e(e2e_damaged_processor "Kinds/DamagedSettings.*/Processor_*")
    # The runs of scripts/run that start servers of its own, one after the other: they share its
    # server names. What it passes on to a stand-in program needs none of them.
    orvanta_register_e2e(e2e_run "RunScript.*:RunScriptStop.*:*RunScriptInPipeline.*:RunScriptServers.*:*RunScriptWithNameInTheWay.*")
    orvanta_register_e2e(e2e_run_signals "*RunScriptSignals.*:RunScriptStartUp.*")
    orvanta_register_e2e(e2e_period "PeriodChange.*")
    orvanta_register_e2e(e2e_slow_settings "Kinds/SlowSettings.*")
    orvanta_register_e2e(e2e_state_round_trip "States/StateRoundTrip.*")
    orvanta_register_e2e(e2e_quit_bursts "Bursts/QuitSignalBurst.*")
    orvanta_register_e2e(e2e_quit_ignored "Launchers/IgnoredAtStart.*")
    orvanta_register_e2e(e2e_quit_menu "QuitWithMenuOpen.*")
endif()
