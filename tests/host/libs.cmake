# The suite hosts the plug-in through the render tool's own hosting code and runs the tool itself.
set (orvane_render_dir "${CMAKE_SOURCE_DIR}/tools/orvane-render")
target_sources (${target} PRIVATE
    "${orvane_render_dir}/AudioFiles.cpp"
    "${orvane_render_dir}/FlacFormat.cpp"
    "${orvane_render_dir}/HostedPlugin.cpp"
    "${orvane_render_dir}/LoudnessTarget.cpp"
    "${orvane_render_dir}/Manifest.cpp"
    "${orvane_render_dir}/Render.cpp")
target_include_directories (${target} PRIVATE "${orvane_render_dir}")
target_link_libraries (${target} PRIVATE orvane_hosting)

find_package (PkgConfig REQUIRED)
pkg_check_modules (ORVANE_HOST_TEST_DEPS REQUIRED IMPORTED_TARGET flac libebur128)
target_link_libraries (${target} PRIVATE PkgConfig::ORVANE_HOST_TEST_DEPS)

# Building the suite builds what it runs.
foreach (dependency Orvane_VST3 orvane-render)
    if (TARGET ${dependency})
        add_dependencies (${target} ${dependency})
    endif()
endforeach()

# The framework's FLAC codec shifts negative samples left on purpose; that is not ours to change.
if (ORVANE_SANITIZE)
    set_source_files_properties ("${CMAKE_SOURCE_DIR}/tools/orvane-render/FlacFormat.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift")
endif()
