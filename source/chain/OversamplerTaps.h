#pragma once

#include <array>
#include <vector>

namespace zav::orvane
{
// The 4x resampler's four half-band filters, as prepareOversampler takes them: { first stage up,
// first stage down, second stage up, second stage down }. The very taps the framework's
// maximum-quality 4x FIR resampler designs, the same on every platform.
std::array<std::vector<float>, 4> oversamplerTaps();
} // namespace zav::orvane
