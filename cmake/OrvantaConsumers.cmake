# Programs that link the shared-code target (tests, benchmarks, fuzz target) see JUCE's module
# headers with exactly the configuration the shared code was compiled with. Linking the module
# targets themselves would compile JUCE a second time into every program.

function(orvanta_link_shared_code target)
    target_link_libraries(${target} PRIVATE OrvantaTrial)
    target_include_directories(${target} SYSTEM PRIVATE
        $<TARGET_PROPERTY:OrvantaTrial,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:OrvantaTrial,COMPILE_DEFINITIONS>)
    orvanta_warnings_for_target_sources(${target})
endfunction()
