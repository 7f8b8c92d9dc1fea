# Output true peak as an independent BS.1770 meter reads it.
find_package (PkgConfig REQUIRED)
pkg_check_modules (ORVANE_PROCESSOR_TEST_DEPS REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries (${target} PRIVATE PkgConfig::ORVANE_PROCESSOR_TEST_DEPS)
