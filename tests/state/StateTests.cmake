# State document tests.
list(APPEND ORVANTA_ENGINE_TEST_SOURCES)
