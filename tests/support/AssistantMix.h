#pragma once

// A short generated mix for the assistant's tests in the processor, panel and editor suites, and a
// way to let the processor's assistant hear it through processBlock.

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <random>
#include <vector>

namespace orvane::test
{
// A beat, a bass line, chords and some air: something in every band for a proposal.
inline void generateAssistantMix (std::vector<float>& l, std::vector<float>& r, double rate, double seconds,
                                  double gain = 0.25, unsigned seed = 7)
{
    const auto n = (size_t) (rate * seconds);
    l.assign (n, 0.0f);
    r.assign (n, 0.0f);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const double twoPi = 6.283185307179586;
    double hiss = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        const double beat = std::fmod (t, 0.5);
        const double kick =
            std::exp (-beat * 30.0) * std::sin (twoPi * 55.0 * beat * (1.0 + 2.0 * std::exp (-beat * 40.0)));
        const double bass = 0.5 * std::sin (twoPi * 82.4 * t);
        const double chord = 0.2 * (std::sin (twoPi * 261.6 * t) + std::sin (twoPi * 329.6 * t + 1.0)
                                    + std::sin (twoPi * 392.0 * t + 2.0));
        hiss = 0.6 * hiss + 0.4 * noise (random);
        const double air = 0.08 * noise (random);
        const double spread = 0.05 * hiss;
        l[i] = (float) (gain * (kick + bass + chord + air + spread));
        r[i] = (float) (gain * (kick + bass + chord + 0.9 * air - spread));
    }
}

// Polls until the predicate holds or the time is up (the assistant's worker runs on its own).
template <typename Predicate>
bool waitUntil (Predicate predicate, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

// Plays the signal into a prepared processor a second at a time, letting the assistant's worker
// catch up after each, so a loaded machine drops nothing. False when the worker fell behind.
inline bool playToAssistant (OrvaneProcessor& processor, const std::vector<float>& l, const std::vector<float>& r,
                             bool hostBypass = false)
{
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    const auto second = (size_t) rate;
    const int block = juce::jmax (1, processor.getBlockSize());
    juce::MidiBuffer midi;
    for (size_t start = 0; start < l.size(); start += second)
    {
        const auto end = std::min (l.size(), start + second);
        std::vector<float> cl (l.begin() + (long) start, l.begin() + (long) end);
        std::vector<float> cr (r.begin() + (long) start, r.begin() + (long) end);
        for (size_t s = 0; s < cl.size(); s += (size_t) block)
        {
            const int n = (int) std::min ((size_t) block, cl.size() - s);
            float* channels[] = { cl.data() + s, cr.data() + s };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            if (hostBypass)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }
        const double heard = (double) end / rate;
        if (! waitUntil ([&] { return processor.assistant.secondsHeard() >= heard - 1e-9; }))
            return false;
    }
    return true;
}

// Listens to a fresh mix of `seconds` and waits for the proposal; the phase it ended in.
inline MixAssistant::Phase listenToAssistantMix (OrvaneProcessor& processor, double seconds)
{
    std::vector<float> l, r;
    generateAssistantMix (l, r, processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0, seconds);
    auto& a = processor.assistant;
    a.startListening();
    playToAssistant (processor, l, r);
    a.stopListening();
    waitUntil ([&] { return a.getPhase() != MixAssistant::Phase::proposing; });
    return a.getPhase();
}
} // namespace orvane::test
