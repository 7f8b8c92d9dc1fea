#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::test
{
/** Feeds arbitrary bytes to a fresh processor's setStateInformation, processes enough audio for the
    chain to run, reads the state back, and checks what a host relies on. Returns an empty string when
    all is well, otherwise what went wrong. Shared by the fuzzer and the regression tests. */
std::string exerciseStateBlob (const std::uint8_t* data, std::size_t size);
} // namespace orvane::test
