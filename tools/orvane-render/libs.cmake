# FLAC through the system library (the shared code leaves the framework's FLAC codec out) and
# EBU R128 loudness through libebur128.
find_package (PkgConfig REQUIRED)
pkg_check_modules (ORVANE_RENDER_DEPS REQUIRED IMPORTED_TARGET flac libebur128)
target_link_libraries (${name} PRIVATE PkgConfig::ORVANE_RENDER_DEPS)

# Command-line parsing and its help text (header-only).
find_package (CLI11 2.1 CONFIG REQUIRED)
target_link_libraries (${name} PRIVATE CLI11::CLI11)

# Without --plugin the tool loads the bundle built next to it.
target_compile_definitions (${name} PRIVATE
    ORVANE_DEFAULT_VST3="${CMAKE_BINARY_DIR}/Orvane_artefacts/$<CONFIG>/VST3/Orvane.vst3")
if (TARGET Orvane_VST3)
    add_dependencies (${name} Orvane_VST3)
endif()

# The framework's VST3 hosting, and the VST3 interfaces to ask the hosted plug-in for its latency
# as a DAW does.
target_link_libraries (${name} PRIVATE orvane_hosting)

# The framework's FLAC codec shifts negative samples left on purpose; that is not ours to change.
if (ORVANE_SANITIZE)
    set_source_files_properties ("${CMAKE_SOURCE_DIR}/tools/orvane-render/FlacFormat.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=shift")
endif()
