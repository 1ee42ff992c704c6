# Editor tests run under a virtual display (xvfb-run): the pop-up menus need one; everything else
# (components, fonts, drawing into images, snapshots) would work without.
orvanta_add_test_program(editor_tests
    ${CMAKE_CURRENT_LIST_DIR}/EditorFrameTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLookTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorResourceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorControlTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorPageTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorKitActionTests.cpp)
target_include_directories(editor_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
orvanta_register_test(editor
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:editor_tests>
    LABELS "editor")
