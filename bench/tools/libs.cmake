# The render tool's sidecar and resume check, measured on their own (no plug-in is loaded).
set (orvane_render_dir "${CMAKE_SOURCE_DIR}/tools/orvane-render")
target_sources (${target} PRIVATE
    "${orvane_render_dir}/Json.cpp"
    "${orvane_render_dir}/Sha256.cpp"
    "${orvane_render_dir}/Sidecar.cpp")
target_include_directories (${target} PRIVATE "${orvane_render_dir}")
