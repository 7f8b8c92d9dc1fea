#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Cached pointers to the tree's raw values, so the per-block snapshot does no string look-ups.
struct OrvaneProcessor::ParameterPointers
{
    explicit ParameterPointers (juce::AudioProcessorValueTreeState& tree);

    std::atomic<float>* preampEnabled;
    std::atomic<float>* preampDriveDb;
    std::atomic<float>* preampOutputDb;
    std::atomic<float>* preampMix;
    std::atomic<float>* preampPostComp;
    std::atomic<float>* eqEnabled;
    std::atomic<float>* eqPostComp;
    std::atomic<float>* eqHpfHz;
    std::atomic<float>* eqLowGainDb;
    std::atomic<float>* eqLowFreqHz;
    std::atomic<float>* eqMidGainDb;
    std::atomic<float>* eqMidFreqHz;
    std::atomic<float>* eqMidQ;
    std::atomic<float>* eqHighGainDb;
    std::atomic<float>* eqHighFreqHz;
    std::atomic<float>* eqDriveDb;
    std::atomic<float>* detScHpfHz;
    std::atomic<float>* detMsMode;
    std::atomic<float>* detMsLinked;
    std::atomic<float>* detFocusSide;
    std::array<std::atomic<float>*, 10> rider;
    std::array<std::atomic<float>*, 16> comp;
    std::atomic<float>* tubeThdMix;
    std::atomic<float>* dynAutoMakeup;
    std::atomic<float>* dynOutputDb;
    std::atomic<float>* phaseGuardEnabled;
    std::array<std::atomic<float>*, 32> limiter;
};
