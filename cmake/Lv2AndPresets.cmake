# Debian's framework falls back to the plug-in's name as its LV2 URI unless the URI is a compile
# definition of the LV2 client; give it the one juce_add_plugin was given.
if (TARGET Orvane_LV2)
    target_compile_definitions (Orvane_LV2 PRIVATE JucePlugin_LV2URI="$<TARGET_PROPERTY:Orvane,JUCE_LV2URI>")
endif()

# The shared code writes LV2 preset files whichever formats this tree builds, so it takes the URI
# from here rather than from the header the framework generates for an LV2 build only.
target_compile_definitions (Orvane PRIVATE ORVANE_LV2_URI="$<TARGET_PROPERTY:Orvane,JUCE_LV2URI>")

# Factory presets, written from their one table (source/presets/FactoryPresets.cpp) by the
# orvane-presets tool: VST3 preset files beside the VST3 bundle, and presets inside the LV2 bundle.
if (NOT TARGET orvane-presets)
    return()
endif()

# The vendor's site and address, for the project the LV2 bundle names as the plug-in's author.
target_compile_definitions (orvane-presets PRIVATE
    ORVANE_VENDOR_WEBSITE="https://zav-audio.example/"
    ORVANE_VENDOR_EMAIL="support@zav-audio.example")

# VST3 hosts scan <preset folder>/<vendor>/<plug-in>/; scripts/render.sh copies this folder there.
if (TARGET Orvane_VST3)
    set (orvane_vst3_presets_dir "${CMAKE_BINARY_DIR}/Orvane_artefacts/$<CONFIG>/VST3 Presets/ZAV Audio Engineering/Orvane")
    add_custom_command (OUTPUT "${CMAKE_BINARY_DIR}/vst3-presets.stamp"
        COMMAND orvane-presets --vst3 "${orvane_vst3_presets_dir}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/vst3-presets.stamp"
        DEPENDS orvane-presets
        COMMENT "Writing the VST3 factory presets"
        VERBATIM)
    add_custom_target (Orvane_VST3_Presets ALL DEPENDS "${CMAKE_BINARY_DIR}/vst3-presets.stamp")
endif()

# The framework writes the LV2 bundle's Turtle after every link; the presets follow it, and the
# framework's dsp.ttl and ui.ttl are brought in line with the LV2 schemas (the lv2-turtle test).
if (TARGET Orvane_LV2)
    add_dependencies (Orvane_LV2 orvane-presets)
    add_custom_command (TARGET Orvane_LV2 POST_BUILD
        COMMAND orvane-presets --lv2 "$<TARGET_FILE_DIR:Orvane_LV2>"
        VERBATIM)
endif()
