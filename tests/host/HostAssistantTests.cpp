// The assistant through the built bundle, hosted as a DAW hosts it: listen while audio plays,
// propose, apply as gestures the host records, and undo by setting back what the host recorded.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

namespace orvane::test
{
namespace
{
using DriveAssistant = int (*) (int, double*);
enum Action
{
    read = 0,
    listen = 1,
    stop = 2,
    apply = 3
};
enum Phase
{
    listening = 1,
    proposing = 2,
    ready = 3
};

// What a host keeps of the plug-in's gestures: the value each parameter had when its first
// gesture began (an undo step), and whether every change came inside a gesture. The plug-in calls
// from its own message thread.
struct HostUndoRecorder : juce::AudioProcessorParameter::Listener
{
    explicit HostUndoRecorder (const std::vector<render::HostedParameter>& params) : parameters (params)
    {
        open.assign (parameters.size(), false);
        for (auto& p : parameters)
            p.parameter->addListener (this);
    }
    ~HostUndoRecorder() override
    {
        for (auto& p : parameters)
            p.parameter->removeListener (this);
    }

    size_t slotOf (int index) const
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].parameter->getParameterIndex() == index)
                return i;
        return parameters.size();
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto slot = slotOf (index);
        if (slot == parameters.size())
            return;
        if (starting)
        {
            ++begins;
            if (undo.count (slot) == 0)
                undo[slot] = parameters[slot].parameter->getValue();
        }
        else
            ++ends;
        open[slot] = starting;
    }

    void parameterValueChanged (int index, float) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto slot = slotOf (index);
        if (slot == parameters.size())
            return;
        ++changes;
        if (! open[slot])
            ++outsideGesture;
    }

    const std::vector<render::HostedParameter>& parameters;
    std::mutex lock;
    std::vector<bool> open;
    std::map<size_t, float> undo;
    int begins = 0, ends = 0, changes = 0, outsideGesture = 0;
};

void playMix (juce::AudioPluginInstance& instance, double rate, double seconds)
{
    constexpr int block = 512;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const double twoPi = 6.283185307179586;
    for (int64_t start = 0; start < (int64_t) (rate * seconds); start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const double t = (double) (start + i) / rate;
            const double beat = std::fmod (t, 0.5);
            const double kick = std::exp (-beat * 30.0) * std::sin (twoPi * 60.0 * beat);
            const double tone = 0.4 * std::sin (twoPi * 110.0 * t) + 0.2 * std::sin (twoPi * 440.0 * t);
            const float air = 0.05f * noise (random);
            buffer.setSample (0, i, (float) (0.25 * (kick + tone)) + air);
            buffer.setSample (1, i, (float) (0.25 * (kick + tone)) - air);
        }
        instance.processBlock (buffer, midi);
    }
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}
} // namespace

TEST (HostAssistant, ListensProposesAndAppliesAsOneUndoableStep)
{
    constexpr double rate = 48000.0;
    auto plugin = loadHosted (rate, 512);
    ASSERT_NE (plugin, nullptr);
    juce::DynamicLibrary module;
    ASSERT_TRUE (module.open (render::vst3ModuleBinary (builtBundle()).getFullPathName()));
    const auto drive = reinterpret_cast<DriveAssistant> (module.getFunction ("orvaneTestAssistant"));
    if (drive == nullptr)
        GTEST_SKIP() << "the bundle was built without ORVANE_TEST_HOOKS";

    auto& instance = plugin->getInstance();
    instance.prepareToPlay (rate, 512);

    // The user's own setting before asking the assistant.
    for (const auto& [id, value] : { std::pair { "zav-comp-ratio", 6.0 }, { "zav-eq-hf-gain-db", -3.5 },
                                     { "zav-phaseguard-enabled", 0.0 }, { "zav-lim-ceiling-db", -2.2 } })
        plugin->setPlainValue (*plugin->findParameter (id), value);
    playMix (instance, rate, 0.1); // the host hands its changes over with the audio
    const auto before = stateOf (instance);
    std::vector<float> hostBefore;
    for (const auto& p : plugin->getParameters())
        hostBefore.push_back (p.parameter->getValue());

    double seconds = 0.0;
    ASSERT_EQ (drive (listen, &seconds), listening);
    playMix (instance, rate, 8.0);
    // The plug-in's worker drains what the audio thread queued.
    for (int i = 0; i < 2000 && seconds < 8.0; ++i)
    {
        drive (read, &seconds);
        juce::Thread::sleep (5);
    }
    EXPECT_GE (seconds, 8.0);
    int phase = drive (stop, &seconds);
    for (int i = 0; i < 2000 && phase == proposing; ++i)
    {
        juce::Thread::sleep (5);
        phase = drive (read, nullptr);
    }
    ASSERT_EQ (phase, ready);

    {
        HostUndoRecorder recorder (plugin->getParameters());
        drive (apply, nullptr);
        playMix (instance, rate, 0.1);

        std::map<size_t, float> undo;
        {
            const std::lock_guard<std::mutex> guard (recorder.lock);
            EXPECT_GT (recorder.begins, 0) << "the host saw the proposal's gestures";
            EXPECT_EQ (recorder.ends, recorder.begins);
            EXPECT_EQ (recorder.outsideGesture, 0) << "every change inside its gesture";
            EXPECT_GE (recorder.undo.size(), 4u) << "the user's four changes at least are replaced";
            undo = recorder.undo;
        }
        EXPECT_NE (stateOf (instance), before);

        // Undo, as the host does it: every recorded parameter back to its value before the step.
        for (const auto& [slot, value] : undo)
        {
            EXPECT_EQ (value, hostBefore[slot]) << plugin->getParameters()[slot].id;
            plugin->getParameters()[slot].parameter->setValueNotifyingHost (value);
        }
    }
    playMix (instance, rate, 0.1);
    EXPECT_EQ (stateOf (instance), before) << "undo restores every parameter exactly";
    instance.releaseResources();
}
} // namespace orvane::test
