# Loudness and true peak for --measure.
find_package (PkgConfig REQUIRED)
pkg_check_modules (ORVANE_PRESETS_DEPS REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries (${name} PRIVATE PkgConfig::ORVANE_PRESETS_DEPS)
