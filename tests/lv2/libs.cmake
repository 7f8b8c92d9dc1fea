# The suite loads the LV2 bundle through lilv, as Linux hosts do, and runs the render tool for the
# VST3 side.
find_package (PkgConfig REQUIRED)
pkg_check_modules (ORVANE_LV2_TEST_DEPS REQUIRED IMPORTED_TARGET lilv-0)
target_link_libraries (${target} PRIVATE PkgConfig::ORVANE_LV2_TEST_DEPS)

set (orvane_artefacts "${CMAKE_BINARY_DIR}/Orvane_artefacts/$<CONFIG>")
target_compile_definitions (${target} PRIVATE
    ORVANE_LV2_BUNDLE="${orvane_artefacts}/LV2/Orvane.lv2"
    ORVANE_VST3_PRESETS="${orvane_artefacts}/VST3 Presets/ZAV Audio Engineering/Orvane")

# Building the suite builds what it runs.
foreach (dependency Orvane_LV2 Orvane_VST3 Orvane_VST3_Presets orvane-render)
    if (TARGET ${dependency})
        add_dependencies (${target} ${dependency})
    endif()
endforeach()

# The bundle's Turtle, checked with the tools Linux LV2 users have (sordi, lilv-utils): all of it
# against the LV2 specifications, and what lilv makes of it (author, latency port, presets).
set (orvane_lv2_bundle "${CMAKE_BINARY_DIR}/Orvane_artefacts/$<CONFIG>/LV2/Orvane.lv2")
find_program (ORVANE_SORD_VALIDATE sord_validate)
find_program (ORVANE_LV2INFO lv2info)
if (ORVANE_SORD_VALIDATE)
    add_test (NAME lv2-turtle COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/lv2/validate-turtle.sh" "${orvane_lv2_bundle}")
endif()
if (ORVANE_LV2INFO)
    add_test (NAME lv2-info COMMAND ${ORVANE_LV2INFO} "https://zav-audio.example/orvane/lv2")
    set_tests_properties (lv2-info PROPERTIES
        ENVIRONMENT "LV2_PATH=${orvane_lv2_bundle}/.."
        PASS_REGULAR_EXPRESSION "Author: +ZAV Audio Engineering.*Author Homepage: +https://zav-audio[.]example/.*Has latency: +yes, reported by port [0-9]+.*Presets:.*Gentle Glue")
endif()
