# Kit loading, offline rendering and thread-safety tests.
list(APPEND ORVANTA_ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KitLoadingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoteRewriteTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectTrackTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterMoveTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectRestingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockLengthTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoiceStealingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NonFiniteParameterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AllocationTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThreadSafetyTests.cpp)
