# State document tests.
list(APPEND ORVANTA_ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StateWriterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateReaderTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateHardeningTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateLimitsTests.cpp)
