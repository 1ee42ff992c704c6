# The application around the processor (app/): how quit signals are taken and how a quit closes
# what is open. The menus need a display, so the program runs under a virtual one (xvfb-run).
set(ORVANTA_APP_DIR ${PROJECT_SOURCE_DIR}/app)
orvanta_add_test_program(app_tests
    ${ORVANTA_APP_DIR}/QuitSignalDecision.cpp
    ${ORVANTA_APP_DIR}/QuitSequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuitSignalDecisionTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuitSequenceTests.cpp)
target_include_directories(app_tests PRIVATE ${ORVANTA_APP_DIR} ${CMAKE_CURRENT_LIST_DIR}/../editor)
orvanta_register_test(app
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:app_tests>
    LABELS "app")
