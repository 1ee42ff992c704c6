# The resource folders' own checkers: exact WAV layout and levels, PNG sizes and formats, font
# names, metrics, coverage and outlines (the font checker also regenerates the fonts and compares
# them byte for byte). They use Debian's python3 with numpy, PIL and fontTools.
set(_resources "${PROJECT_SOURCE_DIR}/resources")
foreach(_check
        samples/check_samples.py
        images/check_images.py
        fonts/check_fonts.py
        fonts/test_check_fonts.py)
    get_filename_component(_name "${_check}" NAME_WE)
    get_filename_component(_folder "${_check}" DIRECTORY)
    orvanta_register_test(resources_${_folder}_${_name}
        COMMAND /usr/bin/python3 "${_resources}/${_check}"
        LABELS "resources")
endforeach()
