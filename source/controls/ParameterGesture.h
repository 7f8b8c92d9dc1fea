#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace mfd
{
// One open change gesture on one parameter. Hosts that record automation in touch or latch mode
// need every user edit bracketed by begin/end; this keeps the pair balanced even when the widget
// is destroyed mid-gesture. Every edit the plug-in sends its host goes through here, on the
// message thread: the plug-in never edits a parameter on its own.
class ParameterGesture
{
public:
    ParameterGesture() = default;
    ~ParameterGesture() { end(); }

    void begin (juce::AudioProcessorParameter* p)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (p == nullptr || open != nullptr)
            return;
        open = p;
        p->beginChangeGesture();
    }

    void end()
    {
        if (auto* p = std::exchange (open, nullptr))
            p->endChangeGesture();
    }

    bool isOpen() const noexcept { return open != nullptr; }

    // A one-shot edit (click, step, typed value, reset): its own gesture unless one is already open.
    void setNormalised (juce::AudioProcessorParameter* p, float normalised)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        if (p == nullptr)
            return;
        const bool ownGesture = ! isOpen();
        if (ownGesture)
            begin (p);
        p->setValueNotifyingHost (normalised);
        if (ownGesture)
            end();
    }

private:
    juce::AudioProcessorParameter* open = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ParameterGesture)
};
} // namespace mfd
