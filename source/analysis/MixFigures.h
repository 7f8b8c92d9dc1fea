#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zav::orvane
{
// What the assistant hears in a mix, each figure as a mastering engineer reads it. Plain numbers,
// filled by finishMixAnalysis (MixAnalyser.h) and read by the proposal, the render tool and the
// editor. A level that does not exist (silence, a band above the Nyquist frequency) is -90 dB.

// 1/3-octave bands, 31.5 Hz to 16 kHz (IEC 61260 nominal centres; the exact centre of band b is
// 1000 x 2^((b - 15) / 3) Hz, its edges a sixth of an octave either side).
constexpr int toneBandCount = 28;
constexpr int toneBandOf1kHz = 15;
constexpr std::array<double, toneBandCount> toneBandNominalHz {
    31.5, 40.0, 50.0, 63.0, 80.0, 100.0, 125.0, 160.0, 200.0, 250.0, 315.0, 400.0, 500.0, 630.0,
    800.0, 1000.0, 1250.0, 1600.0, 2000.0, 2500.0, 3150.0, 4000.0, 5000.0, 6300.0, 8000.0, 10000.0, 12500.0, 16000.0
};

// A curve over the bands in dB; only differences between bands mean something.
using ToneCurve = std::array<double, toneBandCount>;

struct LoudnessFigures
{
    double integratedLufs = -90.0;
    double shortTermMaxLufs = -90.0;
    double rangeLu = 0.0;      // EBU Tech 3342 loudness range
    double truePeakDb = -90.0; // dBTP
    double plrDb = 0.0;        // peak-to-loudness ratio: true peak minus integrated loudness
};

struct ToneFigures
{
    // Long-term average spectrum: mean power per band (left and right averaged), dB re full scale
    // as a mean square (a full-scale sine reads -3 dB in its band).
    ToneCurve levelDb {};
    // Bands the file can hold (centre below 0.45 of the sample rate) and that carry energy (above
    // -120 dB and within 60 dB of the loudest band).
    std::array<bool, toneBandCount> present {};
};

struct StereoFigures
{
    double correlation = 1.0;            // 2 LR / (L^2 + R^2), whole band
    double sideToMidDb = -90.0;          // side energy over mid energy, whole band
    double sideToMidBelow150Db = -90.0;  // the same below 150 Hz
    // Level lost when the channels are summed to mono, per band: mid energy against the channels'
    // mean energy; 0 dB for identical channels, very negative for opposite ones.
    ToneCurve monoLossDb {};
    double monoLossBelow120Db = 0.0;     // the same over everything below 120 Hz
};

struct DynamicsFigures
{
    double peakDb = -90.0;          // sample peak
    double rmsDb = -90.0;           // whole-file RMS (both channels)
    double crestDb = 0.0;           // peak over RMS
    double shortTermSpreadLu = 0.0; // standard deviation of the short-term loudness, above the gates
};

enum class FaultKind
{
    dcOffset,   // amount: the offset in dBFS
    clipping,   // amount: clipped runs found; band -1
    rumble,     // amount: energy below 30 Hz against the whole, dB
    harshBand,  // a band 2 to 5 kHz standing out of its neighbours; amount: dB above them
    sibilance,  // a band 5 to 10 kHz standing out of its neighbours; amount: dB above them
};

struct Fault
{
    FaultKind kind = FaultKind::dcOffset;
    int band = -1; // the tone band it concerns, or -1
    double amount = 0.0;
};

struct FaultFigures
{
    std::array<double, 2> dcOffset {}; // mean of each channel (linear)
    std::int64_t clippedRuns = 0;      // runs of 3 or more consecutive samples at the file's peak, peak >= -0.1 dBFS
    std::int64_t clippedSamples = 0;
    double rumbleDb = -90.0;           // energy from 5 to 30 Hz against the whole band, dB
    std::vector<Fault> found;          // what deserves a word, in the order of the list above
};

// Why a file cannot be analysed (or proposed for); ok when it can.
enum class AnalysisProblem
{
    ok,
    silent,        // nothing above the loudness meter's absolute gate
    tooShort,      // under 3 s
    unsupportedRate // outside 22.05 to 384 kHz
};

struct MixAnalysis
{
    AnalysisProblem problem = AnalysisProblem::ok;
    double sampleRate = 48000.0;
    double seconds = 0.0;
    bool mono = false; // both channels identical (a mono file played into both)
    int tracks = 1;    // files heard as one programme (an album); set by whoever fed them
    LoudnessFigures loudness;
    ToneFigures tone;
    StereoFigures stereo;
    DynamicsFigures dynamics;
    FaultFigures faults;
};

// A sentence for a problem, for messages ("the file is silent: nothing to analyse").
const char* describeProblem (AnalysisProblem problem) noexcept;
} // namespace zav::orvane
