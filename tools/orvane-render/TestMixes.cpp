#include "TestMixes.h"

#include "analysis/MixAnalyser.h"
#include "chain/ChainMath.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <memory>

namespace orvane::render
{
namespace
{
namespace orv = zav::orvane;

constexpr double twoPi = 2.0 * orv::pi;
constexpr double ln2 = 0.6931471805599453;
constexpr double mixLoudnessLufs = -20.0; // where a mix arrives for mastering, peaks to spare
constexpr double mixPeakCeiling = 0.89;   // about -1 dBFS: no test mix clips

const std::vector<TestMixInfo> mixes {
    { "balanced", "none: on the target curve at -20 LUFS" },
    { "low-end-plus6", "+6 dB of low end (shelf at 120 Hz)" },
    { "top-end-minus6", "-6 dB of top end (shelf at 5 kHz)" },
    { "boxy-300hz", "a boxy +6 dB bump at 300 Hz" },
    { "wide-bass", "wide stereo bass: most of the low end below 150 Hz in the side" },
    { "quiet-24lufs", "a mix at -24 LUFS" },
    { "over-compressed", "over-compressed: crushed dynamics near full scale" },
    { "reference-dark", "a reference of another balance: +3 dB under 200 Hz, -4 dB above 3 kHz, at -18 LUFS" },
};

// A tiny generator of our own, so the noise is the same everywhere.
struct Noise
{
    std::uint64_t state;
    double next() noexcept // -1 .. 1
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double> (state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

double sine (double phase) noexcept
{
    return orv::fastSin (phase);
}

double wrap (double phase) noexcept
{
    return phase >= twoPi ? phase - twoPi : phase;
}

double noteHz (int midiNote) noexcept
{
    return 440.0 * orv::fastExp (ln2 * (midiNote - 69) / 12.0);
}

double bandCentreHz (int band) noexcept
{
    return 1000.0 * orv::fastExp (ln2 * (band - orv::toneBandOf1kHz) / 3.0);
}

// Audio EQ Cookbook biquads, run in double, one state per channel.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    std::array<double, 2> z1 {}, z2 {};

    double run (double x, int ch) noexcept
    {
        const double y = b0 * x + z1[static_cast<size_t> (ch)];
        z1[static_cast<size_t> (ch)] = b1 * x - a1 * y + z2[static_cast<size_t> (ch)];
        z2[static_cast<size_t> (ch)] = b2 * x - a2 * y;
        return y;
    }

    static Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        Biquad f;
        f.b0 = b0 / a0;
        f.b1 = b1 / a0;
        f.b2 = b2 / a0;
        f.a1 = a1 / a0;
        f.a2 = a2 / a0;
        return f;
    }
};

Biquad peaking (double rate, double hz, double q, double gainDb) noexcept
{
    const double a = orv::decibelsToGain (gainDb / 2.0);
    const auto w = orv::fastSinCos (twoPi * hz / rate);
    const double alpha = w.sin / (2.0 * q);
    return Biquad::normalised (1.0 + alpha * a, -2.0 * w.cos, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * w.cos, 1.0 - alpha / a);
}

// Shelves with slope 1.
Biquad shelf (double rate, double hz, double gainDb, bool high) noexcept
{
    const double a = orv::decibelsToGain (gainDb / 2.0);
    const auto w = orv::fastSinCos (twoPi * hz / rate);
    const double k = 2.0 * std::sqrt (a) * w.sin * orv::sqrtHalf; // 2 sqrt(A) alpha
    const double c = w.cos, s = high ? -1.0 : 1.0;
    return Biquad::normalised (a * ((a + 1.0) - s * (a - 1.0) * c + k), s * 2.0 * a * ((a - 1.0) - s * (a + 1.0) * c),
                               a * ((a + 1.0) - s * (a - 1.0) * c - k), (a + 1.0) + s * (a - 1.0) * c + k,
                               -s * 2.0 * ((a - 1.0) + s * (a + 1.0) * c), (a + 1.0) + s * (a - 1.0) * c - k);
}

// Butterworth (Q = 1 / sqrt 2) low- and high-pass.
Biquad pass (double rate, double hz, bool high) noexcept
{
    const auto w = orv::fastSinCos (twoPi * hz / rate);
    const double alpha = w.sin * orv::sqrtHalf;
    const double edge = high ? (1.0 + w.cos) / 2.0 : (1.0 - w.cos) / 2.0;
    return Biquad::normalised (edge, high ? -2.0 * edge : 2.0 * edge, edge, 1.0 + alpha, -2.0 * w.cos, 1.0 - alpha);
}

void filter (juce::AudioBuffer<float>& audio, Biquad f)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* x = audio.getWritePointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            x[i] = static_cast<float> (f.run (x[i], ch));
    }
}

void gain (juce::AudioBuffer<float>& audio, double db)
{
    const auto g = static_cast<float> (orv::decibelsToGain (db));
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* x = audio.getWritePointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            x[i] *= g;
    }
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (audio.getSample (ch, i)));
    return peak;
}

orv::MixAnalysis analyse (const juce::AudioBuffer<float>& audio, double rate)
{
    auto analyser = std::make_unique<orv::MixAnalyser>();
    orv::prepareMixAnalyser (*analyser, rate);
    orv::analyseMixBlock (*analyser, audio.getReadPointer (0), audio.getReadPointer (1), audio.getNumSamples());
    return orv::finishMixAnalysis (*analyser);
}

// Drums, bass, chords, hats and a quiet noise bed that gives every band something to shape.
juce::AudioBuffer<float> arrangement (double rate, double seconds, std::uint64_t seed, int transpose)
{
    const int length = static_cast<int> (rate * seconds + 0.5);
    juce::AudioBuffer<float> mix (2, length);

    constexpr double beat = 0.5; // 120 BPM
    constexpr double bar = 4.0 * beat;
    const std::array<std::array<int, 4>, 4> chords { { { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 48, 55, 60, 64 }, { 43, 55, 59, 62 } } };

    Noise noise { seed };
    double kickPhase = 0.0, bassPhase = 0.0, hatPrevL = 0.0, hatPrevR = 0.0;
    std::array<double, 3> padPhaseL {}, padPhaseR {};
    double padLowL = 0.0, padLowR = 0.0;
    const double padSmoothing = 1.0 - orv::fastExp (-twoPi * 2000.0 / rate);
    std::array<std::array<double, 3>, 2> pink {};

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const int barIndex = static_cast<int> (t / bar);
        const double inBar = t - barIndex * bar;
        const int beatInBar = static_cast<int> (inBar / beat);
        const double inBeat = inBar - beatInBar * beat;
        const double inEighth = inBeat >= beat / 2 ? inBeat - beat / 2 : inBeat;
        const auto& chord = chords[static_cast<size_t> (barIndex % 4)];

        // Kick on every beat: a falling sine.
        const double kickHz = 50.0 + 100.0 * orv::fastExp (-inBeat / 0.03);
        kickPhase = inBeat * rate < 1.0 ? 0.0 : wrap (kickPhase + twoPi * kickHz / rate);
        const double kick = sine (kickPhase) * orv::fastExp (-inBeat / 0.25) * 0.7;

        // Snare on two and four: a tone and a burst of noise.
        double snare = 0.0, snareL = 0.0, snareR = 0.0;
        if (beatInBar == 1 || beatInBar == 3)
        {
            snare = sine (twoPi * 190.0 * inBeat) * orv::fastExp (-inBeat / 0.06) * 0.25;
            const double env = orv::fastExp (-inBeat / 0.12) * 0.25;
            snareL = noise.next() * env;
            snareR = noise.next() * env;
        }

        // Hats on the eighths: differenced noise, a little to the right.
        const double hatL = noise.next(), hatR = noise.next();
        const double hatEnv = orv::fastExp (-inEighth / 0.03) * 0.14;
        const double hatOutL = (hatL - hatPrevL) * hatEnv * 0.8, hatOutR = (hatR - hatPrevR) * hatEnv;
        hatPrevL = hatL;
        hatPrevR = hatR;

        // Bass: the root an octave down in eighths, centred.
        bassPhase = wrap (bassPhase + twoPi * noteHz (chord[0] + transpose - 12) / rate);
        const double bass = (sine (bassPhase) + 0.35 * sine (2.0 * bassPhase)) * orv::fastExp (-inEighth / 0.25) * 0.32;

        // Chords: detuned soft saws, wider than the rest.
        double padL = 0.0, padR = 0.0;
        for (size_t n = 0; n < 3; ++n)
        {
            const double hz = noteHz (chord[n + 1] + transpose);
            padPhaseL[n] = wrap (padPhaseL[n] + twoPi * hz * 0.998 / rate);
            padPhaseR[n] = wrap (padPhaseR[n] + twoPi * hz * 1.002 / rate);
            for (int h = 1; h <= 6; ++h)
            {
                padL += sine (h * padPhaseL[n]) / h;
                padR += sine (h * padPhaseR[n]) / h;
            }
        }
        padLowL += (padL - padLowL) * padSmoothing;
        padLowR += (padR - padLowR) * padSmoothing;

        // Paul Kellet's economy pink-noise filter, one per channel.
        std::array<double, 2> bed {};
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const double white = noise.next();
            auto& b = pink[ch];
            b[0] = 0.99765 * b[0] + white * 0.0990460;
            b[1] = 0.96300 * b[1] + white * 0.2965164;
            b[2] = 0.57000 * b[2] + white * 1.0526913;
            bed[ch] = (b[0] + b[1] + b[2] + white * 0.1848) * 0.012;
        }

        const double centre = kick + snare + bass;
        mix.setSample (0, i, static_cast<float> (centre + snareL + hatOutL + padLowL * 0.04 + bed[0]));
        mix.setSample (1, i, static_cast<float> (centre + snareR + hatOutR + padLowR * 0.04 + bed[1]));
    }
    return mix;
}

// A third-octave graphic equaliser, measured and corrected a few times, brings the arrangement
// onto the target curve (or as near as its content allows).
void shapeOntoTarget (juce::AudioBuffer<float>& mix, double rate)
{
    constexpr int rounds = 6;
    constexpr double thirdOctaveQ = 4.32;
    constexpr double largestCorrectionDb = 12.0;
    const auto& target = orv::toneTargetCurve (orv::ToneTarget::modern);
    // Off with the noise's offset and rumble, and most of the hats' excess at the very top, which
    // narrow bells near the band's end would take many rounds to remove.
    filter (mix, pass (rate, 20.0, true));
    filter (mix, pass (rate, 20.0, true));
    filter (mix, shelf (rate, 9000.0, -10.0, true));
    for (int round = 0; round < rounds; ++round)
    {
        const auto analysis = analyse (mix, rate);
        const auto comparison = orv::compareTone (analysis.tone, target);
        for (int b = 0; b < orv::toneBandCount; ++b)
        {
            const auto index = static_cast<size_t> (b);
            const double correction = std::clamp (-comparison.deviationDb[index], -largestCorrectionDb, largestCorrectionDb);
            if (! comparison.counted[index] || std::abs (correction) < 0.05 || bandCentreHz (b) > 0.45 * rate)
                continue;
            filter (mix, peaking (rate, bandCentreHz (b), thirdOctaveQ, correction));
        }
    }
}

void setLoudness (juce::AudioBuffer<float>& mix, double rate, double lufs)
{
    const double measured = analyse (mix, rate).loudness.integratedLufs;
    if (measured > -89.0) // the analyser measured something
        gain (mix, lufs - measured);
    if (const float peak = peakOf (mix); peak > mixPeakCeiling)
        mix.applyGain (mixPeakCeiling / peak);
}

// Most of the low end moved into the side: it cancels when the channels are summed. The split is
// run forwards and backwards, so the low part is in phase with the mix and the tone stays put.
void widenBass (juce::AudioBuffer<float>& mix, double rate)
{
    constexpr double splitHz = 150.0;
    juce::AudioBuffer<float> low (mix);
    for (int direction = 0; direction < 2; ++direction)
    {
        filter (low, pass (rate, splitHz, false));
        filter (low, pass (rate, splitHz, false));
        low.reverse (0, low.getNumSamples());
    }
    constexpr double midKept = 0.55, midToSide = 0.8; // the mono sum loses about 5 dB down there
    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const double l = low.getSample (0, i), r = low.getSample (1, i);
        const double mid = 0.5 * (l + r), side = 0.5 * (l - r);
        const double newMid = midKept * mid, newSide = side + midToSide * mid;
        mix.setSample (0, i, static_cast<float> (mix.getSample (0, i) - l + newMid + newSide));
        mix.setSample (1, i, static_cast<float> (mix.getSample (1, i) - r + newMid - newSide));
    }
}

// An instant peak compressor at 8:1 with deep gain reduction into a soft clip: a mix squashed flat.
void overCompress (juce::AudioBuffer<float>& mix, double rate)
{
    const double release = orv::fastExp (-1.0 / (0.05 * rate));
    constexpr double thresholdDb = -30.0, ratio = 8.0, drive = 8.0;
    const float peak = peakOf (mix);
    if (peak <= 0.0f)
        return;
    mix.applyGain (1.0f / peak);
    double envelope = 0.0;
    for (int i = 0; i < mix.getNumSamples(); ++i)
    {
        const double level = std::max (std::abs (mix.getSample (0, i)), std::abs (mix.getSample (1, i)));
        envelope = std::max (level, envelope * release);
        const double overDb = orv::decibels (envelope) - thresholdDb;
        const double g = overDb > 0.0 ? orv::decibelsToGain (-overDb * (1.0 - 1.0 / ratio)) : 1.0;
        for (int ch = 0; ch < 2; ++ch)
            mix.setSample (ch, i, static_cast<float> (orv::fastTanh (mix.getSample (ch, i) * g * drive)));
    }
    // The clip's asymmetry leaves an offset a mix engineer would have filtered.
    filter (mix, pass (rate, 20.0, true));
    mix.applyGain (0.94f / peakOf (mix));
}
} // namespace

const std::vector<TestMixInfo>& testMixes()
{
    return mixes;
}

juce::AudioBuffer<float> makeTestMix (const juce::String& name, double rate, double seconds)
{
    const bool reference = name == "reference-dark";
    auto mix = arrangement (rate, seconds, reference ? 0x2545f4914f6cdd1dULL : 0x9e3779b97f4a7c15ULL, reference ? 2 : 0);
    shapeOntoTarget (mix, rate);
    double lufs = mixLoudnessLufs;

    if (name == "balanced")
    {
    }
    else if (name == "low-end-plus6")
        filter (mix, shelf (rate, 120.0, 6.0, false));
    else if (name == "top-end-minus6")
        filter (mix, shelf (rate, 5000.0, -6.0, true));
    else if (name == "boxy-300hz")
        filter (mix, peaking (rate, 300.0, 1.4, 6.0));
    else if (name == "wide-bass")
        widenBass (mix, rate);
    else if (name == "quiet-24lufs")
        lufs = -24.0;
    else if (name == "over-compressed")
    {
        overCompress (mix, rate);
        return mix;
    }
    else if (reference)
    {
        filter (mix, shelf (rate, 200.0, 3.0, false));
        filter (mix, shelf (rate, 3000.0, -4.0, true));
        lufs = -18.0;
    }
    else
        return {};

    setLoudness (mix, rate, lufs);
    return mix;
}

int writeTestMixes (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "orvane-render: error: cannot create folder '" << folder.getFullPathName() << "'" << std::endl;
        return 1;
    }
    for (const auto& info : mixes)
    {
        const auto mix = makeTestMix (info.name);
        const auto file = folder.getChildFile (juce::String (info.name) + ".wav");
        file.deleteFile();
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream != nullptr ? wav.createWriterFor (stream.get(), testMixRate, 2, 24, {}, 0) : nullptr);
        if (writer == nullptr)
        {
            std::cerr << "orvane-render: error: cannot write '" << file.getFullPathName() << "'" << std::endl;
            return 1;
        }
        stream.release();
        if (! writer->writeFromAudioSampleBuffer (mix, 0, mix.getNumSamples()))
        {
            std::cerr << "orvane-render: error: cannot write '" << file.getFullPathName() << "'" << std::endl;
            return 1;
        }
        const auto analysis = analyse (mix, testMixRate);
        std::cout << juce::String (info.name).paddedRight (' ', 16) << juce::String (analysis.loudness.integratedLufs, 2).paddedLeft (' ', 7)
                  << " LUFS  " << info.fault << "\n";
    }
    std::cout << "wrote " << mixes.size() << " mixes into '" << folder.getFullPathName() << "'" << std::endl;
    return 0;
}
} // namespace orvane::render
