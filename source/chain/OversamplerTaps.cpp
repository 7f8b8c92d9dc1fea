/*
 * Supplies the 4x resampler's four fixed half-band tap sets, in the order prepareOversampler takes
 * them. Each table is a constexpr array: symmetric about its middle tap, with odd length (119, 79,
 * 51 and 35), and zero at every other position except the middle. copyOf turns a table into a new
 * vector, and oversamplerTaps packs the four into one array. Nothing is computed at run time, so
 * every platform receives the same taps.
 */
#include "chain/OversamplerTaps.h"

namespace zav::orvane
{
namespace
{
// The framework's closed-form equiripple half-band low-pass designs, rounded to single precision as
// it rounds them: transition widths 0.05, 0.06, 0.1 and 0.12 of the rate each runs at, stop bands
// -90, -75, -80 and -65 dB. Stored rather than designed at start-up, because the design's cosines
// and powers come from the C library, whose last bits differ between platforms.

// host rate to 2x, 119 taps.
constexpr float firstUpTaps[] = {
    -0x1.e3a44p-17f, -0.0f, 0x1.ad9dfp-16f, -0.0f,
    -0x1.8f3634p-15f, -0.0f, 0x1.547ecp-14f, -0.0f,
    -0x1.115d8ap-13f, -0.0f, 0x1.a3389p-13f, -0.0f,
    -0x1.35e228p-12f, -0.0f, 0x1.bc7eb4p-12f, -0.0f,
    -0x1.36c386p-11f, -0.0f, 0x1.a91d9p-11f, -0.0f,
    -0x1.1d477ap-10f, -0.0f, 0x1.78857ap-10f, -0.0f,
    -0x1.e9a73p-10f, -0.0f, 0x1.3a40eap-9f, -0.0f,
    -0x1.8ebe9ep-9f, -0.0f, 0x1.f4df82p-9f, -0.0f,
    -0x1.37db74p-8f, -0.0f, 0x1.8186bp-8f, -0.0f,
    -0x1.d9da18p-8f, -0.0f, 0x1.22031cp-7f, -0.0f,
    -0x1.6239ccp-7f, -0.0f, 0x1.b0c1f6p-7f, -0.0f,
    -0x1.093be4p-6f, -0.0f, 0x1.4799d6p-6f, -0.0f,
    -0x1.9a459ap-6f, -0.0f, 0x1.070f78p-5f, -0.0f,
    -0x1.5f6954p-5f, -0.0f, 0x1.fa3f4ap-5f, -0.0f,
    -0x1.adf8d4p-4f, -0.0f, 0x1.458e26p-2f, 0x1p-1f,
    0x1.458e26p-2f, -0.0f, -0x1.adf8d4p-4f, -0.0f,
    0x1.fa3f4ap-5f, -0.0f, -0x1.5f6954p-5f, -0.0f,
    0x1.070f78p-5f, -0.0f, -0x1.9a459ap-6f, -0.0f,
    0x1.4799d6p-6f, -0.0f, -0x1.093be4p-6f, -0.0f,
    0x1.b0c1f6p-7f, -0.0f, -0x1.6239ccp-7f, -0.0f,
    0x1.22031cp-7f, -0.0f, -0x1.d9da18p-8f, -0.0f,
    0x1.8186bp-8f, -0.0f, -0x1.37db74p-8f, -0.0f,
    0x1.f4df82p-9f, -0.0f, -0x1.8ebe9ep-9f, -0.0f,
    0x1.3a40eap-9f, -0.0f, -0x1.e9a73p-10f, -0.0f,
    0x1.78857ap-10f, -0.0f, -0x1.1d477ap-10f, -0.0f,
    0x1.a91d9p-11f, -0.0f, -0x1.36c386p-11f, -0.0f,
    0x1.bc7eb4p-12f, -0.0f, -0x1.35e228p-12f, -0.0f,
    0x1.a3389p-13f, -0.0f, -0x1.115d8ap-13f, -0.0f,
    0x1.547ecp-14f, -0.0f, -0x1.8f3634p-15f, -0.0f,
    0x1.ad9dfp-16f, -0.0f, -0x1.e3a44p-17f,
};

// 2x to the host rate, 79 taps.
constexpr float firstDownTaps[] = {
    -0x1.b01e02p-14f, -0.0f, 0x1.85a354p-13f, -0.0f,
    -0x1.6ab81p-12f, -0.0f, 0x1.349df8p-11f, -0.0f,
    -0x1.ecee3ep-11f, -0.0f, 0x1.7740c4p-10f, -0.0f,
    -0x1.13138cp-9f, -0.0f, 0x1.87245ep-9f, -0.0f,
    -0x1.0f380ep-8f, -0.0f, 0x1.70877cp-8f, -0.0f,
    -0x1.ecacaap-8f, -0.0f, 0x1.4553f2p-7f, -0.0f,
    -0x1.aa4fb4p-7f, -0.0f, 0x1.169de4p-6f, -0.0f,
    -0x1.6dd37ep-6f, -0.0f, 0x1.e793fep-6f, -0.0f,
    -0x1.4fb352p-5f, -0.0f, 0x1.ee997p-5f, -0.0f,
    -0x1.aa5bb6p-4f, -0.0f, 0x1.4535aep-2f, 0x1p-1f,
    0x1.4535aep-2f, -0.0f, -0x1.aa5bb6p-4f, -0.0f,
    0x1.ee997p-5f, -0.0f, -0x1.4fb352p-5f, -0.0f,
    0x1.e793fep-6f, -0.0f, -0x1.6dd37ep-6f, -0.0f,
    0x1.169de4p-6f, -0.0f, -0x1.aa4fb4p-7f, -0.0f,
    0x1.4553f2p-7f, -0.0f, -0x1.ecacaap-8f, -0.0f,
    0x1.70877cp-8f, -0.0f, -0x1.0f380ep-8f, -0.0f,
    0x1.87245ep-9f, -0.0f, -0x1.13138cp-9f, -0.0f,
    0x1.7740c4p-10f, -0.0f, -0x1.ecee3ep-11f, -0.0f,
    0x1.349df8p-11f, -0.0f, -0x1.6ab81p-12f, -0.0f,
    0x1.85a354p-13f, -0.0f, -0x1.b01e02p-14f,
};

// 2x to 4x, 51 taps.
constexpr float secondUpTaps[] = {
    0x1.8e480ep-14f, 0.0f, -0x1.416556p-12f, 0.0f,
    0x1.90c29ap-11f, 0.0f, -0x1.a8945ap-10f, 0.0f,
    0x1.938ea4p-9f, 0.0f, -0x1.62affp-8f, 0.0f,
    0x1.263378p-7f, 0.0f, -0x1.d456eep-7f, 0.0f,
    0x1.6bce58p-6f, 0.0f, -0x1.19f48ap-5f, 0.0f,
    0x1.c4eecap-5f, 0.0f, -0x1.9d2e1ep-4f, 0.0f,
    0x1.441bcp-2f, 0x1p-1f, 0x1.441bcp-2f, 0.0f,
    -0x1.9d2e1ep-4f, 0.0f, 0x1.c4eecap-5f, 0.0f,
    -0x1.19f48ap-5f, 0.0f, 0x1.6bce58p-6f, 0.0f,
    -0x1.d456eep-7f, 0.0f, 0x1.263378p-7f, 0.0f,
    -0x1.62affp-8f, 0.0f, 0x1.938ea4p-9f, 0.0f,
    -0x1.a8945ap-10f, 0.0f, 0x1.90c29ap-11f, 0.0f,
    -0x1.416556p-12f, 0.0f, 0x1.8e480ep-14f,
};

// 4x to 2x, 35 taps.
constexpr float secondDownTaps[] = {
    0x1.b9eea4p-12f, 0.0f, -0x1.7b358cp-10f, 0.0f,
    0x1.e4ad84p-9f, 0.0f, -0x1.044006p-7f, 0.0f,
    0x1.f5b7fcp-7f, 0.0f, -0x1.c6684ep-6f, 0.0f,
    0x1.96eb08p-5f, 0.0f, -0x1.8dc638p-4f, 0.0f,
    0x1.42b25p-2f, 0x1p-1f, 0x1.42b25p-2f, 0.0f,
    -0x1.8dc638p-4f, 0.0f, 0x1.96eb08p-5f, 0.0f,
    -0x1.c6684ep-6f, 0.0f, 0x1.f5b7fcp-7f, 0.0f,
    -0x1.044006p-7f, 0.0f, 0x1.e4ad84p-9f, 0.0f,
    -0x1.7b358cp-10f, 0.0f, 0x1.b9eea4p-12f,
};

// The template deduces n from the array's type, so each table's length travels with it and no
// separate count can fall out of step.
template <std::size_t n>
std::vector<float> copyOf (const float (&taps)[n])
{
    // Copies every entry, zero taps included, so the vector keeps the table's odd length and
    // (length - 1) / 2 still gives the half-length (59, 39, 25 or 17).
    return std::vector<float> (taps, taps + n);
}
} // namespace

// Returns new vectors on each call and shares no state, so any number of callers get equal,
// independent sets they may own and change.
std::array<std::vector<float>, 4> oversamplerTaps()
{
    // The order must match prepareOversampler's { first up, first down, second up, second down }.
    // Swapping two entries would hand a stage the other filter's length and transition width, for
    // example 79 taps where 119 belong.
    return { copyOf (firstUpTaps), copyOf (firstDownTaps), copyOf (secondUpTaps), copyOf (secondDownTaps) };
}
} // namespace zav::orvane
