# The render tool's demo mix, the one the README masters.
target_sources (${name} PRIVATE "${CMAKE_SOURCE_DIR}/tools/orvane-render/DemoMix.cpp")
target_include_directories (${name} PRIVATE "${CMAKE_SOURCE_DIR}/tools/orvane-render")
