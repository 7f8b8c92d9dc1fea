// Every factory preset's one-line description, measured: each row loads the preset into a fresh
// processor, plays generated material through it and checks what the description promises, in dB.
// A preset without a row fails, so a new description cannot ship unmeasured.

#include "ProcessorHarness.h"
#include "presets/PresetFiles.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace
{
using orvane::test::ProcessorHarness;
using zav::orvane::FactoryPreset;

constexpr double rate = 48000.0;
constexpr int block = 128; // fine enough for the meters to show a compressor's timing
constexpr double pi = 3.141592653589793;

double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }

struct Stereo
{
    std::vector<float> l, r;
    size_t size() const { return l.size(); }
};

size_t samplesOf (double seconds) { return static_cast<size_t> (seconds * rate); }

// Material runs this much past its nominal length, so that a window up to that length still holds
// output once the latency is taken off.
constexpr double tailSeconds = 0.25;

Stereo sine (double hz, double peakDb, double seconds)
{
    Stereo s{ std::vector<float> (samplesOf (seconds + tailSeconds)), {} };
    const double a = std::pow (10.0, peakDb / 20.0);
    for (size_t i = 0; i < s.size(); ++i)
        s.l[i] = static_cast<float> (a * std::sin (2.0 * pi * hz * static_cast<double> (i) / rate));
    s.r = s.l;
    return s;
}

// A generated band at 120 BPM: kick, snare, hats, a bass line and wide chords, with a quiet
// intro (the first `introSeconds`), scaled so its sample peak sits at `peakDb`.
Stereo music (double peakDb, double seconds, double introSeconds = 0.0)
{
    Stereo s{ std::vector<float> (samplesOf (seconds + tailSeconds)),
              std::vector<float> (samplesOf (seconds + tailSeconds)) };
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    const int roots[] = { 45, 41, 48, 43 }; // A, F, C, G
    const auto hz = [] (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); };
    double hatPrevL = 0.0, hatPrevR = 0.0, kickPhase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        const double inBeat = std::fmod (t, 0.5), inEighth = std::fmod (t, 0.25);
        const int beat = static_cast<int> (t / 0.5);
        const double root = roots[(beat / 4) % 4];
        const double level = t < introSeconds ? 0.25 : 1.0;

        double pad = 0.0, padR = 0.0;
        for (const double interval : { 12.0, 16.0, 19.0 })
            for (int n = 1; n <= 4; ++n)
            {
                pad += std::sin (2.0 * pi * n * hz (root + interval) * 0.998 * t) / n;
                padR += std::sin (2.0 * pi * n * hz (root + interval) * 1.002 * t) / n;
            }
        const double bass = std::sin (2.0 * pi * hz (root - 12.0) * t) * std::exp (-inEighth / 0.2);
        kickPhase =
            inBeat < 1.0 / rate ? 0.0 : kickPhase + 2.0 * pi * (50.0 + 100.0 * std::exp (-inBeat / 0.03)) / rate;
        const double kick = std::sin (kickPhase) * std::exp (-inBeat / 0.2);
        const double snareEnv = beat % 2 == 1 ? std::exp (-inBeat / 0.08) : 0.0;
        const double hatEnv = std::exp (-inEighth / 0.02);
        const double hatL = u (rng), hatR = u (rng);
        const double snareL = u (rng) * snareEnv, snareR = u (rng) * snareEnv;

        const double common = 0.9 * kick + 0.45 * bass;
        s.l[i] = static_cast<float> (level * (common + 0.05 * pad + 0.35 * snareL + 0.08 * hatEnv * (hatL - hatPrevL)));
        s.r[i] = static_cast<float> (level * (common + 0.05 * padR + 0.35 * snareR + 0.1 * hatEnv * (hatR - hatPrevR)));
        hatPrevL = hatL;
        hatPrevR = hatR;
    }
    const double peak = std::max (orvane::test::peakOf (s.l), orvane::test::peakOf (s.r));
    const auto gain = static_cast<float> (std::pow (10.0, peakDb / 20.0) / peak);
    for (auto* ch : { &s.l, &s.r })
        for (auto& x : *ch)
            x *= gain;
    return s;
}

// What one material did through one preset: the output lined up with the input (the latency
// taken off), and the meters as the editor would have read them, one reading per block.
struct Run
{
    Stereo in, out;
    std::vector<float> riderDb, compDb, limiterDb;

    // Mean of a meter over [from, to) seconds.
    static double mean (const std::vector<float>& m, double from, double to)
    {
        const auto a = samplesOf (from) / block, b = std::min (samplesOf (to) / block, m.size());
        double sum = 0.0;
        for (auto k = a; k < b; ++k)
            sum += m[k];
        return sum / static_cast<double> (std::max<size_t> (b - a, 1));
    }
    // Seconds a meter takes, after `at`, to go from 10 % to 90 % of the way from where it stood
    // before `at` to where it has settled by `settled`.
    static double transitionSeconds (const std::vector<float>& m, double at, double settled)
    {
        const double before = mean (m, at - 0.3, at), after = mean (m, settled - 0.3, settled);
        const auto crossing = [&] (double fraction)
        {
            const double level = before + fraction * (after - before);
            for (auto k = samplesOf (at) / block; k < m.size(); ++k)
                if ((after - before) * (m[k] - level) >= 0.0)
                    return static_cast<double> (k * block) / rate;
            return static_cast<double> (m.size() * block) / rate;
        };
        return crossing (0.9) - crossing (0.1);
    }
    // Its largest reduction (lowest reading) over [from, to) seconds.
    static double lowest (const std::vector<float>& m, double from, double to)
    {
        const auto a = samplesOf (from) / block, b = std::min (samplesOf (to) / block, m.size());
        return *std::min_element (m.begin() + static_cast<long> (a), m.begin() + static_cast<long> (b));
    }
};

Run play (const FactoryPreset& preset, Stereo in, std::initializer_list<zav::orvane::PresetSetting> extra = {})
{
    ProcessorHarness h (rate, block);
    EXPECT_TRUE (zav::orvane::applyFactoryPreset (h.processor, preset));
    for (const auto& s : extra)
        h.set (s.id, s.value);

    // The latency is read after the first block, once the preset's lookahead is in force.
    const size_t n = in.size();
    Run run{ in, { std::vector<float> (n), std::vector<float> (n) }, {}, {}, {} };
    std::vector<float> l (in.l), r (in.r);
    juce::MidiBuffer midi;
    int latency = -1;
    for (size_t start = 0; start < n; start += block)
    {
        const int count = static_cast<int> (std::min<size_t> (block, n - start));
        float* ch[] = { l.data() + start, r.data() + start };
        juce::AudioBuffer<float> buffer (ch, 2, count);
        h.processor.processBlock (buffer, midi);
        if (latency < 0)
            latency = h.processor.getLatencySamples();
        run.riderDb.push_back (h.processor.meterRiderGainDb.load());
        run.compDb.push_back (h.processor.meterCompGainDb.load());
        run.limiterDb.push_back (h.processor.meterLimiterGainDb.load());
    }
    for (size_t i = 0; i + static_cast<size_t> (latency) < n; ++i)
    {
        run.out.l[i] = l[i + static_cast<size_t> (latency)];
        run.out.r[i] = r[i + static_cast<size_t> (latency)];
    }
    return run;
}

double rmsDb (const Stereo& s, double from, double to)
{
    double sum = 0.0;
    const auto a = samplesOf (from), b = std::min (samplesOf (to), s.size());
    for (auto i = a; i < b; ++i)
        sum += 0.5 * (static_cast<double> (s.l[i]) * s.l[i] + static_cast<double> (s.r[i]) * s.r[i]);
    return 10.0 * std::log10 (std::max (sum / static_cast<double> (b - a), 1e-24));
}

// Level change through the preset over [from, to) seconds.
double gainDb (const Run& run, double from, double to) { return rmsDb (run.out, from, to) - rmsDb (run.in, from, to); }

// Integrated loudness (LUFS) of [from, to) seconds.
double loudness (const Stereo& s, double from, double to)
{
    auto* meter = ebur128_init (2, static_cast<unsigned long> (rate), EBUR128_MODE_I);
    std::vector<float> interleaved;
    for (auto i = samplesOf (from); i < std::min (samplesOf (to), s.size()); ++i)
    {
        interleaved.push_back (s.l[i]);
        interleaved.push_back (s.r[i]);
    }
    ebur128_add_frames_float (meter, interleaved.data(), interleaved.size() / 2);
    double lufs = -90.0;
    ebur128_loudness_global (meter, &lufs);
    ebur128_destroy (&meter);
    return lufs;
}

// True peak (dBTP) of [from, to) seconds, as a BS.1770 meter reads it (the audio before `from`
// fills its interpolator).
double truePeakDb (const Stereo& s, double from, double to)
{
    const auto end = static_cast<long> (std::min (samplesOf (to), s.size()));
    const std::vector<float> l (s.l.begin(), s.l.begin() + end), r (s.r.begin(), s.r.begin() + end);
    return toDb (orvane::test::meterPeaks (l, r, samplesOf (from), rate).truePeak);
}

// True peak over loudness over [from, to) seconds: how far the peaks stand above the programme.
double crestDb (const Stereo& s, double from, double to) { return truePeakDb (s, from, to) - loudness (s, from, to); }

double sampleChannelGainDb (const std::vector<float>& in, const std::vector<float>& out, double from, double to)
{
    return rmsDb (Stereo{ out, out }, from, to) - rmsDb (Stereo{ in, in }, from, to);
}

// THD+N of the left channel over [from, to) seconds: the tone at `hz` (with any offset) fitted by
// least squares and taken out; what remains, against the tone, in dB.
double thdPlusNoiseDb (const Run& run, double hz, double from, double to)
{
    const auto a = samplesOf (from), b = std::min (samplesOf (to), run.out.size());
    double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, n1 = 0, ys = 0, yc = 0, y1 = 0;
    for (auto i = a; i < b; ++i)
    {
        const double w = 2.0 * pi * hz * static_cast<double> (i) / rate;
        const double s = std::sin (w), c = std::cos (w), y = run.out.l[i];
        ss += s * s, sc += s * c, s1 += s, cc += c * c, c1 += c, n1 += 1.0;
        ys += y * s, yc += y * c, y1 += y;
    }
    // The three normal equations, by Cramer's rule.
    const auto det3 =
        [] (double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32, double a33)
    { return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31); };
    const double d = det3 (ss, sc, s1, sc, cc, c1, s1, c1, n1);
    const double ks = det3 (ys, sc, s1, yc, cc, c1, y1, c1, n1) / d;
    const double kc = det3 (ss, ys, s1, sc, yc, c1, s1, y1, n1) / d;
    const double k1 = det3 (ss, sc, ys, sc, cc, yc, s1, c1, y1) / d;
    double residual = 0.0, tone = 0.0;
    for (auto i = a; i < b; ++i)
    {
        const double w = 2.0 * pi * hz * static_cast<double> (i) / rate;
        const double fit = ks * std::sin (w) + kc * std::cos (w);
        const double e = run.out.l[i] - fit - k1;
        residual += e * e;
        tone += fit * fit;
    }
    return 10.0 * std::log10 (std::max (residual, 1e-30) / tone);
}

// Amplitude (dB re full scale) of the component at `hz` in the left channel over [from, to)
// seconds; exact when the span holds whole cycles.
double toneDb (const Stereo& s, double hz, double from, double to)
{
    const auto a = samplesOf (from), b = std::min (samplesOf (to), s.size());
    double re = 0.0, im = 0.0;
    for (auto i = a; i < b; ++i)
    {
        const double w = 2.0 * pi * hz * static_cast<double> (i) / rate;
        re += s.l[i] * std::cos (w);
        im += s.l[i] * std::sin (w);
    }
    return toDb (2.0 * std::hypot (re, im) / static_cast<double> (b - a));
}

// A tone that steps from `lowDb` to `highDb` at `upAt` seconds and back at `downAt`.
Stereo toneSteps (double hz, double lowDb, double highDb, double upAt, double downAt, double seconds)
{
    auto s = sine (hz, 0.0, seconds); // with its tail
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        s.l[i] *= static_cast<float> (std::pow (10.0, (t >= upAt && t < downAt ? highDb : lowDb) / 20.0));
    }
    s.r = s.l;
    return s;
}

// The figures a row measured, printed beside its verdict.
void report (const FactoryPreset& preset, const char* what, double value)
{
    std::printf ("[ claims ] %s: %s %.2f\n", preset.name, what, value);
}

// "Limits to -1 dBTP", which every preset promises: a mix 6 dB over full scale comes out under it.
void limitsToMinusOneDbtp (const FactoryPreset& p)
{
    const auto m = play (p, music (6.0, 4.0));
    const double tp = truePeakDb (m.out, 1.0, 4.0);
    report (p, "true peak of a mix 6 dB over full scale (dBTP)", tp);
    EXPECT_LE (tp, -1.0 + 0.02);
}

void gentleGlue (const FactoryPreset& p)
{
    const auto m = play (p, music (-3.0, 6.0));
    const double comp = Run::mean (m.compDb, 3, 6);
    report (p, "compressor on a mix (dB)", comp);
    EXPECT_LE (comp, -0.7) << "a dB or two";
    EXPECT_GE (comp, -2.5) << "a dB or two";

    const auto st = play (p, toneSteps (1000.0, -30.0, -6.0, 2.0, 5.0, 8.0));
    const double attack = Run::transitionSeconds (st.compDb, 2.0, 5.0);
    const double release = Run::transitionSeconds (st.compDb, 5.0, 8.0);
    report (p, "compressor attack, 10-90 % (s)", attack);
    report (p, "compressor release, 10-90 % (s)", release);
    EXPECT_GE (attack, 0.02) << "slow";
    EXPECT_GE (release, 0.3) << "slow";

    // Peaks left alone: the limiter does nothing and the peaks stand as far above the programme.
    EXPECT_GE (Run::lowest (m.limiterDb, 3, 6), -0.1);
    const double crestChange = crestDb (m.out, 3, 6) - crestDb (m.in, 3, 6);
    report (p, "crest factor change (dB)", crestChange);
    EXPECT_GE (crestChange, -0.5);
}

void loudModernMaster (const FactoryPreset& p)
{
    const auto m = play (p, music (-3.0, 6.0));
    const double lufs = loudness (m.out, 3, 6);
    const double crestChange = crestDb (m.out, 3, 6) - crestDb (m.in, 3, 6);
    report (p, "loudness of a -16.7 LUFS mix (LUFS)", lufs);
    report (p, "crest factor change (dB)", crestChange);
    report (p, "compressor (dB)", Run::mean (m.compDb, 3, 6));
    report (p, "limiter (dB)", Run::mean (m.limiterDb, 3, 6));
    EXPECT_GE (lufs, -11.0) << "loud";
    EXPECT_LE (crestChange, -3.0) << "dense";
    EXPECT_LE (Run::mean (m.compDb, 3, 6), -3.0) << "firm compression";
    EXPECT_LE (Run::mean (m.limiterDb, 3, 6), -3.0) << "the limiter driven hard";
}

void streamingMaster (const FactoryPreset& p)
{
    const auto typical = play (p, music (-3.0, 6.0));
    const double out = loudness (typical.out, 3, 6);
    report (p, "a typical mix, -16.7 LUFS in (LUFS out)", out);
    EXPECT_NEAR (out, -14.0, 1.0) << "rides a typical mix toward -14 LUFS";

    const auto quiet = play (p, music (-12.0, 6.0));
    const double raised = loudness (quiet.out, 3, 6) - loudness (quiet.in, 3, 6);
    report (p, "a quiet mix, -25.7 LUFS in, raised by (dB)", raised);
    EXPECT_GE (raised, 3.0) << "toward -14 LUFS";

    const double comp = Run::mean (typical.compDb, 3, 6), limiter = Run::lowest (typical.limiterDb, 3, 6);
    report (p, "compressor (dB)", comp);
    report (p, "largest limiter reduction (dB)", limiter);
    EXPECT_LE (comp, -1.0) << "moderate glue";
    EXPECT_GE (comp, -4.0) << "moderate glue";
    EXPECT_GE (limiter, -3.0) << "moderate limiting";
}

void acousticAndClassical (const FactoryPreset& p)
{
    // A quiet passage (12 dB down) and then the full band: the step between them survives.
    const auto m = play (p, music (-3.0, 6.0, 3.0));
    const double stepIn = loudness (m.in, 4, 6) - loudness (m.in, 1, 3);
    const double stepOut = loudness (m.out, 4, 6) - loudness (m.out, 1, 3);
    report (p, "quiet-to-loud step, in (dB)", stepIn);
    report (p, "quiet-to-loud step, out (dB)", stepOut);
    EXPECT_GE (stepOut, 10.5) << "keeps the dynamics: a 12 dB swing stays above 10.5 dB";

    const double comp = Run::lowest (m.compDb, 4, 6);
    report (p, "largest compressor reduction (dB)", comp);
    EXPECT_GE (comp, -1.2) << "barely any compression";
    for (const auto& riderDb : m.riderDb)
        ASSERT_LE (std::abs (riderDb), 0.5 + 1e-4) << "a rider held to 0.5 dB";

    EXPECT_GE (Run::lowest (m.limiterDb, 4, 6), -0.1) << "the safety limiter leaves a mix with room alone";
    const auto t = play (p, sine (1000.0, -1.0, 6.0), { { "zav-lim-input-db", 6.0f } });
    const double thdn = thdPlusNoiseDb (t, 1000.0, 3, 6);
    report (p, "THD+N of a 1 kHz tone driven 6 dB into the limiter (dB)", thdn);
    EXPECT_LE (thdn, -100.0) << "transparent";
}

void bassHeavyMix (const FactoryPreset& p)
{
    const auto sub = play (p, sine (20.0, -20.0, 4.0));
    const auto mid = play (p, sine (1000.0, -20.0, 4.0));
    const double subCut = gainDb (sub, 2.5, 4) - gainDb (mid, 2.5, 4);
    report (p, "20 Hz against 1 kHz (dB)", subCut);
    EXPECT_LE (subCut, -3.0) << "sub-bass filtered";

    const auto bass = play (p, sine (60.0, -6.0, 4.0));
    const auto tone = play (p, sine (1000.0, -6.0, 4.0));
    const double bassComp = Run::mean (bass.compDb, 2.5, 4), toneComp = Run::mean (tone.compDb, 2.5, 4);
    report (p, "compressor on 60 Hz at -6 dBFS (dB)", bassComp);
    report (p, "compressor on 1 kHz at -6 dBFS (dB)", toneComp);
    EXPECT_GE (bassComp, 0.5 * toneComp) << "a compressor that hears the bass less than the rest";
}

void wideMixMonoSafe (const FactoryPreset& p)
{
    // A centred tone over loud anti-phase low end, which a mono fold-down would lose.
    auto wide = sine (440.0, -12.0, 4.0);
    const auto side = sine (70.0, -8.0, 4.0);
    for (size_t i = 0; i < wide.size(); ++i)
    {
        wide.l[i] += side.l[i];
        wide.r[i] -= side.l[i];
    }
    const auto w = play (p, wide);
    const auto sideOverMid = [] (const Stereo& x)
    {
        std::vector<float> m (x.size()), s (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            m[i] = 0.5f * (x.l[i] + x.r[i]);
            s[i] = 0.5f * (x.l[i] - x.r[i]);
        }
        return rmsDb (Stereo{ s, s }, 2.5, 4) - rmsDb (Stereo{ m, m }, 2.5, 4);
    };
    const double tamed = sideOverMid (w.out) - sideOverMid (w.in);
    report (p, "anti-phase energy against the centre (dB)", tamed);
    EXPECT_LE (tamed, -6.0) << "Phase Guard tames anti-phase energy";

    // One side 12 dB down, driven into the limiter: both sides lose the same.
    auto lopsided = sine (1000.0, -1.0, 4.0);
    for (auto& x : lopsided.r)
        x *= 0.25f;
    const auto l = play (p, lopsided, { { "zav-lim-input-db", 6.0f } });
    const double left = sampleChannelGainDb (l.in.l, l.out.l, 2.5, 4),
                 right = sampleChannelGainDb (l.in.r, l.out.r, 2.5, 4);
    report (p, "gain of the loud side (dB)", left);
    report (p, "gain of the quiet side (dB)", right);
    EXPECT_LE (left, -1.0);
    EXPECT_NEAR (right, left, 0.1) << "a linked limiter keeps the image";
}

void truePeakLimitingOnly (const FactoryPreset& p)
{
    // Under the ceiling (true peak at least 1 dB below it) only the rider moves the level, by at
    // most its 0.5 dB; the compressor does nothing at all.
    struct Material
    {
        const char* name;
        Stereo signal;
        double from, to;
    };
    const Material materials[] = {
        { "100 Hz at -30 dBFS", sine (100.0, -30.0, 4.0), 2.5, 4 },
        { "100 Hz at -12 dBFS", sine (100.0, -12.0, 4.0), 2.5, 4 },
        { "100 Hz at -2.1 dBFS", sine (100.0, -2.1, 4.0), 2.5, 4 },
        { "1 kHz at -30 dBFS", sine (1000.0, -30.0, 4.0), 2.5, 4 },
        { "1 kHz at -12 dBFS", sine (1000.0, -12.0, 4.0), 2.5, 4 },
        { "1 kHz at -2.1 dBFS", sine (1000.0, -2.1, 4.0), 2.5, 4 },
        { "mix peaking at -3 dBFS", music (-3.0, 6.0), 3, 6 },
        { "mix peaking at -24 dBFS", music (-24.0, 6.0), 3, 6 },
    };
    double largest = 0.0;
    for (const auto& m : materials)
    {
        ASSERT_LE (truePeakDb (m.signal, 0.0, m.to), -2.0) << m.name;
        const auto run = play (p, m.signal);
        const double change = gainDb (run, m.from, m.to);
        largest = std::max (largest, std::abs (change));
        EXPECT_LE (std::abs (change), 0.5 + 0.02) << m.name << ": the rider moves at most 0.5 dB";
        EXPECT_EQ (Run::lowest (run.compDb, 0.0, m.to), 0.0f) << m.name << ": no compression";
        EXPECT_EQ (Run::lowest (run.limiterDb, 0.0, m.to), 0.0f) << m.name << ": only peaks are touched";
    }
    report (p, "largest level change under the ceiling (dB)", largest);

    // Driven 6 dB over the ceiling, a tone comes out at it, cleanly.
    for (const double hz : { 100.0, 1000.0 })
    {
        const auto t = play (p, sine (hz, -1.0, 6.0), { { "zav-lim-input-db", 6.0f } });
        const double tp = truePeakDb (t.out, 3, 6), thdn = thdPlusNoiseDb (t, hz, 3, 6);
        report (p,
                hz < 500.0 ? "100 Hz driven 6 dB over: true peak (dBTP)" : "1 kHz driven 6 dB over: true peak (dBTP)",
                tp);
        report (p, hz < 500.0 ? "100 Hz driven 6 dB over: THD+N (dB)" : "1 kHz driven 6 dB over: THD+N (dB)", thdn);
        EXPECT_NEAR (tp, -1.0, 0.1) << hz << " Hz";
        EXPECT_LE (thdn, hz < 500.0 ? -60.0 : -120.0) << hz << " Hz";
    }
}

void vintageTubeColour (const FactoryPreset& p)
{
    const auto t = play (p, sine (1000.0, -20.0, 4.0));
    const double second = toneDb (t.out, 2000.0, 2.5, 4) - toneDb (t.out, 1000.0, 2.5, 4);
    report (p, "second harmonic of a 1 kHz tone at -20 dBFS (dB)", second);
    EXPECT_GE (second, -66.0) << "tube and iron harmonics";

    const auto st = play (p, toneSteps (1000.0, -30.0, -6.0, 2.0, 5.0, 8.0));
    const double release = Run::transitionSeconds (st.compDb, 5.0, 8.0);
    report (p, "compressor release, 10-90 % (s)", release);
    EXPECT_GE (release, 0.3) << "a slow, breathing compressor";
    EXPECT_LE (Run::mean (st.compDb, 4.5, 5.0), -1.0);
}

struct Claim
{
    const char* preset;
    void (*check) (const FactoryPreset&);
};

const Claim claims[] = {
    { "Gentle Glue", gentleGlue },
    { "Loud Modern Master", loudModernMaster },
    { "Streaming Master -14 LUFS", streamingMaster },
    { "Acoustic and Classical", acousticAndClassical },
    { "Bass-Heavy Mix", bassHeavyMix },
    { "Wide Mix, Mono-Safe", wideMixMonoSafe },
    { "True-Peak Limiting Only", truePeakLimitingOnly },
    { "Vintage Tube Colour", vintageTubeColour },
};
} // namespace

TEST (PresetClaims, EveryDescriptionHoldsOnGeneratedMaterial)
{
    for (const auto& preset : zav::orvane::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto claim = std::find_if (std::begin (claims), std::end (claims),
                                         [&] (const Claim& c) { return std::string (c.preset) == preset.name; });
        ASSERT_NE (claim, std::end (claims)) << "no measured claim for this preset's description";
        claim->check (preset);
        limitsToMinusOneDbtp (preset);
    }
}
