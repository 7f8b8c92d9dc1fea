# The suite hosts the built bundle through the render tool's own hosting and render code, and runs
# the message loop.
set (orvane_render_dir "${CMAKE_SOURCE_DIR}/tools/orvane-render")
target_sources (${target} PRIVATE
    "${orvane_render_dir}/AudioFiles.cpp"
    "${orvane_render_dir}/FlacFormat.cpp"
    "${orvane_render_dir}/HostedPlugin.cpp"
    "${orvane_render_dir}/Render.cpp")
target_include_directories (${target} PRIVATE "${orvane_render_dir}")
target_link_libraries (${target} PRIVATE orvane_hosting)

find_package (PkgConfig REQUIRED)
pkg_check_modules (ORVANE_WINDOWS_TEST_DEPS REQUIRED IMPORTED_TARGET flac libebur128)
target_link_libraries (${target} PRIVATE PkgConfig::ORVANE_WINDOWS_TEST_DEPS)

# Building the suite builds what it hosts.
if (TARGET Orvane_VST3)
    add_dependencies (${target} Orvane_VST3)
endif()
