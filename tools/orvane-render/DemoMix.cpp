#include "DemoMix.h"

#include <array>
#include <cmath>

namespace orvane::render
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double noteHz (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

// A few harmonics at 1/n: a soft saw that stays below a 48 kHz Nyquist for the notes used here.
double softSaw (double phase)
{
    double value = 0.0;
    for (int n = 1; n <= 6; ++n)
        value += std::sin (n * phase) / n;
    return value * 0.55;
}
} // namespace

juce::AudioBuffer<float> makeDemoMix (double sampleRate, double seconds)
{
    const int length = static_cast<int> (std::lround (sampleRate * seconds));
    juce::AudioBuffer<float> mix (2, length);
    mix.clear();

    constexpr double beat = 0.5; // 120 BPM
    constexpr double bar = 4 * beat;
    constexpr int introBars = 2;
    // A minor, F, C, G: root and triad per bar.
    const std::array<std::array<int, 4>, 4> chords { { { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 48, 55, 60, 64 }, { 43, 55, 59, 62 } } };

    juce::Random random (0x0ace);
    double kickPhase = 0.0, bassPhase = 0.0;
    std::array<double, 3> padPhaseL {}, padPhaseR {};
    double hatPrevL = 0.0, hatPrevR = 0.0, padLowL = 0.0, padLowR = 0.0;
    const double padSmoothing = 1.0 - std::exp (-twoPi * 1800.0 / sampleRate);

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const int barIndex = static_cast<int> (t / bar);
        const bool full = barIndex >= introBars;
        const auto& chord = chords[static_cast<size_t> (barIndex % 4)];
        const double inBeat = std::fmod (t, beat);
        const int beatInBar = static_cast<int> (std::fmod (t, bar) / beat);
        const double inEighth = std::fmod (t, beat / 2);

        double left = 0.0, right = 0.0;

        // Chords: a slightly detuned pair of soft saws per note, wider than the rest.
        double padL = 0.0, padR = 0.0;
        for (size_t n = 0; n < 3; ++n)
        {
            const double hz = noteHz (chord[n + 1]);
            padPhaseL[n] = std::fmod (padPhaseL[n] + twoPi * hz * 0.998 / sampleRate, twoPi);
            padPhaseR[n] = std::fmod (padPhaseR[n] + twoPi * hz * 1.002 / sampleRate, twoPi);
            padL += softSaw (padPhaseL[n]);
            padR += softSaw (padPhaseR[n]);
        }
        padLowL += (padL - padLowL) * padSmoothing;
        padLowR += (padR - padLowR) * padSmoothing;
        const double padLevel = full ? 0.07 : 0.05;
        left += padLowL * padLevel;
        right += padLowR * padLevel;

        // Hats on every eighth, a little to the right; quieter in the intro.
        const double hatNoiseL = random.nextDouble() * 2.0 - 1.0;
        const double hatNoiseR = random.nextDouble() * 2.0 - 1.0;
        const double hatEnv = std::exp (-inEighth / 0.025) * (full ? 0.16 : 0.07);
        left += (hatNoiseL - hatPrevL) * hatEnv * 0.7;
        right += (hatNoiseR - hatPrevR) * hatEnv;
        hatPrevL = hatNoiseL;
        hatPrevR = hatNoiseR;

        if (full)
        {
            // Kick on every beat: a falling sine.
            const double kickHz = 48.0 + 110.0 * std::exp (-inBeat / 0.03);
            kickPhase = inBeat < 1.0 / sampleRate ? 0.0 : kickPhase + twoPi * kickHz / sampleRate;
            const double kick = std::sin (kickPhase) * std::exp (-inBeat / 0.22) * 0.62;

            // Snare on two and four: a tone and a burst of noise.
            double snare = 0.0, snareNoiseL = 0.0, snareNoiseR = 0.0;
            if (beatInBar == 1 || beatInBar == 3)
            {
                snare = std::sin (twoPi * 185.0 * inBeat) * std::exp (-inBeat / 0.05) * 0.25;
                const double env = std::exp (-inBeat / 0.11) * 0.24;
                snareNoiseL = (random.nextDouble() * 2.0 - 1.0) * env;
                snareNoiseR = (random.nextDouble() * 2.0 - 1.0) * env;
            }

            // Bass: the root an octave down in eighths, gently saturated.
            bassPhase = std::fmod (bassPhase + twoPi * noteHz (chord[0] - 12) / sampleRate, twoPi);
            const double bassEnv = std::exp (-inEighth / 0.18);
            const double bass = std::tanh (1.8 * (std::sin (bassPhase) + 0.3 * std::sin (2.0 * bassPhase))) * bassEnv * 0.3;

            left += kick + snare + snareNoiseL + bass;
            right += kick + snare + snareNoiseR + bass;
        }

        mix.setSample (0, i, static_cast<float> (left));
        mix.setSample (1, i, static_cast<float> (right));
    }

    // Peaks at -3 dBFS: a mix with room left, as it arrives for mastering.
    const float peak = mix.getMagnitude (0, length);
    if (peak > 0.0f)
        mix.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return mix;
}
} // namespace orvane::render
