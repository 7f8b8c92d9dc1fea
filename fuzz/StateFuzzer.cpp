// Arbitrary bytes as a saved state: nothing may crash, hang, output NaN or leave a parameter out of
// its range.
#include "support/StateExercise.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry points, which no header of its declares.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never torn down: libFuzzer leaves through exit(), after the framework's own statics are gone.
    new juce::ScopedJuceInitialiser_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto problem = orvane::test::exerciseStateBlob (data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "orvane state fuzzer: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
