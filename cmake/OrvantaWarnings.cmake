# Warning policy for the project's own sources.
#
# JUCE's module sources are compiled into the same targets as our code, so the recommended warning
# flags are attached to our source files only, never to the targets. JUCE's module folder is also
# passed with -isystem to those files: GCC then treats it as a system folder (an -I for the same
# folder is ignored), which keeps warnings raised inside JUCE's headers out of our count.

option(ORVANTA_WERROR "Treat warnings in the project's own sources as errors" OFF)

get_target_property(_orvanta_juce_warning_flags juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
set(ORVANTA_WARNING_FLAGS ${_orvanta_juce_warning_flags} "-isystem${JUCE_MODULES_DIR}")
if(ORVANTA_WERROR)
    list(APPEND ORVANTA_WARNING_FLAGS -Werror)
endif()

# Applies the policy to every C++ source that lives in this repository and belongs to `target`.
function(orvanta_warnings_for_target_sources target)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_source_dir ${target} SOURCE_DIR)
    foreach(_src IN LISTS _sources)
        if(_src MATCHES "\\$<")
            continue()
        endif()
        get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_source_dir}")
        string(FIND "${_abs}" "${PROJECT_SOURCE_DIR}/" _pos)
        if(_pos EQUAL 0 AND _abs MATCHES "\\.(cpp|cc|cxx)$")
            set_property(SOURCE "${_abs}" TARGET_DIRECTORY ${target}
                APPEND PROPERTY COMPILE_OPTIONS ${ORVANTA_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
