# Kit loading, offline rendering and thread-safety tests.
list(APPEND ORVANTA_ENGINE_TEST_SOURCES)
