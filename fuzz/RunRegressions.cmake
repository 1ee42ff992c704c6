# Runs the state fuzz target once on every input that once made the reader fail: the committed
# ones in INPUTS and five large ones written here into WORK (absurd nesting in two forms and a
# megabyte of "&", whose cost in JUCE's parser grows with its square; a declaration of 320 KB,
# whose "%x;" JUCE replaced one by one after a search through all of it; a megabyte of quotes in
# single quotes, which the processor wrote back six times as long as the reader reads). Their
# length field is "~~~~", larger than the data, so the whole text is read.
#   cmake -DFUZZER=... -DINPUTS=... -DWORK=... -P RunRegressions.cmake

file(MAKE_DIRECTORY "${WORK}")
set(header "VC2!~~~~<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OrvantaTrial reskit=\"2\">")

string(REPEAT "<a>" 100000 opening)
string(REPEAT "</a>" 100000 closing)
file(WRITE "${WORK}/nesting-100000" "${header}${opening}${closing}</OrvantaTrial>")
file(WRITE "${WORK}/nesting-in-entity-name" "${header}&${opening};</OrvantaTrial>")
string(REPEAT "&" 1000000 ampersands)
file(WRITE "${WORK}/ampersand-run" "${header}<X>${ampersands}</X></OrvantaTrial>")
string(REPEAT "%x; " 80000 parameterEntities)
file(WRITE "${WORK}/declaration-of-parameter-entities"
     "VC2!~~~~<?xml version=\"1.0\" encoding=\"UTF-8\"?> <!DOCTYPE OrvantaTrial [ ${parameterEntities}]> <OrvantaTrial reskit=\"2\" inst0=\"&e;\"/>")
string(REPEAT "\"" 1040000 quotes)
file(WRITE "${WORK}/quotes-written-sixfold" "${header}<X q='${quotes}'/></OrvantaTrial>")

file(GLOB inputs "${INPUTS}/*")
list(FILTER inputs EXCLUDE REGEX "README")
list(APPEND inputs "${WORK}/nesting-100000" "${WORK}/nesting-in-entity-name" "${WORK}/ampersand-run"
     "${WORK}/declaration-of-parameter-entities" "${WORK}/quotes-written-sixfold")
if(DEFINED ENV{HOME})
    file(MAKE_DIRECTORY "$ENV{HOME}")
endif()

execute_process(
    COMMAND "${FUZZER}" -timeout=60 -rss_limit_mb=4096 ${inputs}
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "state_fuzzer fails on a regression input (exit ${result})")
endif()
