/*
 * Plays a WAV file through a fresh processor per preset and prints one table row of loudness
 * figures for each. measure applies the preset, runs the processor non-realtime in blocks of 512
 * frames, and pads the input with as many silent frames as the plug-in's latency. It skips that
 * many frames at the start of the output, feeds the rest to libebur128 for integrated loudness and
 * true peak, and averages the processor's gain meters over the blocks it keeps.
 * measureFactoryPresets reads the file, measures the input itself the same way without a
 * processor, then prints rows for the input, the defaults and each factory preset.
 */
#include "Measure.h"

#include "processor/PluginProcessor.h"
#include "presets/PresetFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ebur128.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int blockSize = 512;

struct Figures
{
    // Loudness and peaks start at minus infinity, so a figure that libebur128 cannot give prints
    // as -inf rather than as a level.
    double lufs = -HUGE_VAL, truePeakDb = -HUGE_VAL, crestDb = 0.0;
    double compGrMeanDb = 0.0, compGrMaxDb = 0.0, limiterGrMeanDb = 0.0, limiterGrMaxDb = 0.0, riderMeanDb = 0.0;
};

// Zero or negative gain maps to minus infinity; for example, 0.5 gives about -6.02 dB.
double toDb (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -HUGE_VAL; }

Figures measure (const juce::AudioBuffer<float>& input, double rate, const zav::orvane::FactoryPreset* preset)
{
    // A new processor for each measurement, so no state from the previous preset carries over.
    OrvaneProcessor processor;
    if (preset != nullptr)
        zav::orvane::applyFactoryPreset (processor, *preset);
    processor.setNonRealtime (true);
    processor.prepareToPlay (rate, blockSize);

    // The meter always has two channels; mono input is fed to both through the min (ch, channels -
    // 1) channel choice.
    auto* meter = ebur128_init (2, static_cast<unsigned long> (rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    Figures f;
    double peak = 0.0, sumSquares = 0.0, compSum = 0.0, limSum = 0.0, riderSum = 0.0;
    int blocks = 0;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> interleaved (2 * blockSize);
    // The plug-in's delay comes out first; the figures start once the input has arrived.
    const int latency = processor.getLatencySamples();
    // The delay's worth of extra frames lets the end of the input come out. With 1000 input frames
    // and a latency of 64, 1064 frames run in blocks of 512, 512 and 40.
    const int total = input.getNumSamples() + latency;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        // The last block is shorter. Keeping the allocation means the buffer is not reallocated
        // each time.
        block.setSize (2, n, false, false, true);
        block.clear();
        // Once start is past the input's end, the block stays cleared, so silence flushes the
        // delay line.
        for (int ch = 0; ch < 2; ++ch)
            if (start < input.getNumSamples())
                block.copyFrom (ch, 0, input, std::min (ch, input.getNumChannels() - 1), start,
                                std::min (n, input.getNumSamples() - start));
        processor.processBlock (block, midi);

        // Gives how many frames of this block are still delay. With a latency of 700, the first
        // block gives 512, so nothing is kept; the second gives 188, so frames 188 to 511 are
        // kept.
        const int first = juce::jlimit (0, n, latency - start);
        for (int i = first; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const double x = block.getSample (ch, i);
                peak = std::max (peak, std::abs (x));
                sumSquares += x * x;
                // Interleaved frames are written from index 0 whatever first is, so exactly n -
                // first frames go to the meter.
                interleaved[static_cast<size_t> (2 * (i - first) + ch)] = static_cast<float> (x);
            }
        // Blocks that are all delay add nothing to the meter averages, so blocks counts only the
        // blocks that produced output.
        if (n > first)
        {
            ebur128_add_frames_float (meter, interleaved.data(), static_cast<size_t> (n - first));
            // The processor's meters are read once per block after processBlock, so the means are
            // per block, not per sample.
            const double comp = processor.meterCompGainDb.load();
            const double lim = processor.meterLimiterGainDb.load();
            compSum += comp;
            limSum += lim;
            riderSum += processor.meterRiderGainDb.load();
            // Maxima start at 0 dB and keep the most negative reading.
            f.compGrMaxDb = std::min (f.compGrMaxDb, comp);
            f.limiterGrMaxDb = std::min (f.limiterGrMaxDb, lim);
            ++blocks;
        }
    }

    double value = 0.0;
    if (ebur128_loudness_global (meter, &value) == EBUR128_SUCCESS)
        f.lufs = value;
    // The sample peak is a floor for the true peak, so the larger of the two is reported.
    double truePeak = peak;
    for (unsigned int ch = 0; ch < 2; ++ch)
        if (ebur128_true_peak (meter, ch, &value) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, value);
    ebur128_destroy (&meter);

    f.truePeakDb = toDb (truePeak);
    // The samples summed are the input's frames times two channels, because the delay frames were
    // skipped. The floor of 1 keeps an empty file from dividing by zero.
    const double rms = std::sqrt (sumSquares / std::max (1.0, 2.0 * input.getNumSamples()));
    // Crest is the peak in dB minus the RMS in dB: a peak of 1.0 and an RMS of 0.25 give 0 -
    // (-12.04), which is 12.04 dB.
    f.crestDb = toDb (peak) - toDb (rms);
    if (blocks > 0)
    {
        f.compGrMeanDb = compSum / blocks;
        f.limiterGrMeanDb = limSum / blocks;
        f.riderMeanDb = riderSum / blocks;
    }
    return f;
}
} // namespace

bool measureFactoryPresets (const juce::File& wavFile)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream released here, and is asked to delete it if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    // Only mono and stereo files are measured; anything else returns false.
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2)
        return false;
    juce::AudioBuffer<float> input (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&input, 0, input.getNumSamples(), 0, true, true);

    auto row = [] (const juce::String& name, const Figures& f)
    {
        std::cout << name.paddedRight (' ', 28) << juce::String (f.lufs, 1).paddedLeft (' ', 7)
                  << juce::String (f.truePeakDb, 2).paddedLeft (' ', 8) << juce::String (f.crestDb, 1).paddedLeft (' ', 7)
                  << juce::String (f.riderMeanDb, 1).paddedLeft (' ', 7)
                  << (juce::String (f.compGrMeanDb, 1) + " / " + juce::String (f.compGrMaxDb, 1)).paddedLeft (' ', 14)
                  << (juce::String (f.limiterGrMeanDb, 1) + " / " + juce::String (f.limiterGrMaxDb, 1)).paddedLeft (' ', 14) << "\n";
    };

    std::cout << wavFile.getFileName() << ", " << juce::String (reader->sampleRate, 0) << " Hz\n"
              << juce::String ("preset").paddedRight (' ', 28) << "   LUFS    dBTP  crest  rider  comp GR mean/max"
              << "  lim GR mean/max\n";
    Figures in;
    {
        // The input itself, for reference: loudness, peak and crest only.
        auto* meter = ebur128_init (2, static_cast<unsigned long> (reader->sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        // Interleaved stereo even for mono input, matching the two-channel meter.
        std::vector<float> frames (static_cast<size_t> (2 * input.getNumSamples()));
        double peak = 0.0, sum = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const double x = input.getSample (std::min (ch, input.getNumChannels() - 1), i);
                frames[static_cast<size_t> (2 * i + ch)] = static_cast<float> (x);
                peak = std::max (peak, std::abs (x));
                sum += x * x;
            }
        ebur128_add_frames_float (meter, frames.data(), static_cast<size_t> (input.getNumSamples()));
        double value = 0.0, tp = peak;
        if (ebur128_loudness_global (meter, &value) == EBUR128_SUCCESS)
            in.lufs = value;
        for (unsigned int ch = 0; ch < 2; ++ch)
            if (ebur128_true_peak (meter, ch, &value) == EBUR128_SUCCESS)
                tp = std::max (tp, value);
        ebur128_destroy (&meter);
        in.truePeakDb = toDb (tp);
        // Same crest formula as in measure, over the input's own samples.
        in.crestDb = toDb (peak) - toDb (std::sqrt (sum / std::max (1.0, 2.0 * input.getNumSamples())));
    }
    row ("(input)", in);
    // A null preset leaves the processor at its default parameter values.
    row ("(defaults)", measure (input, reader->sampleRate, nullptr));
    for (const auto& preset : zav::orvane::factoryPresets())
        row (preset.name, measure (input, reader->sampleRate, &preset));
    return true;
}
