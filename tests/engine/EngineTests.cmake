# Processor class, construction, parameters, embedded sample facts and settings-file screening.
list(APPEND ORVANTA_ENGINE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorClassTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConstructionTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UndoTransactionTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ResourceTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsFileScreeningTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsFileLimitsTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlWrittenMeasureTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsFileEntriesTests.cpp)
