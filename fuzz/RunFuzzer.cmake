# Fuzzes the state document for SECONDS seconds, starting from a fresh copy of the committed
# corpus in WORK, so the committed corpus never changes. Fails on any finding; the input that
# caused it is left in WORK as crash-*, leak-*, timeout-* or oom-*.
# The seed is fixed: the run is the same sequence of inputs on every machine, a slower machine
# only stops earlier in it, so a result here is reproducible (longer runs with other seeds are
# for hunting, by hand).
#   cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DSECONDS=... -P RunFuzzer.cmake

file(REMOVE_RECURSE "${WORK}/corpus")
file(MAKE_DIRECTORY "${WORK}/corpus")
file(GLOB seeds "${CORPUS}/*")
file(COPY ${seeds} DESTINATION "${WORK}/corpus")
if(DEFINED ENV{HOME})
    file(MAKE_DIRECTORY "$ENV{HOME}")
endif()

execute_process(
    COMMAND "${FUZZER}"
        -max_total_time=${SECONDS}
        -seed=1
        -max_len=4096
        -timeout=60
        -rss_limit_mb=4096
        -print_final_stats=1
        "-artifact_prefix=${WORK}/"
        "${WORK}/corpus"
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "state_fuzzer found a problem (exit ${result}); see the output above and ${WORK}")
endif()
