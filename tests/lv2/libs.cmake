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
