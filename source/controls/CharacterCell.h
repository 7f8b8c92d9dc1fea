#pragma once

#include "LedLadder.h"
#include "ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A tall cell showing a 0..1 character amount as a percentage over a 20-segment ladder; dragging
// it edits the bound parameter.
class CharacterCell : public juce::Component
{
public:
    CharacterCell();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void showValue (double v);

    // The number colour for an amount: red from 0.8, amber from 0.5, else light blue.
    static juce::Colour amountColour (double amount);

    static constexpr int segments = 20;

    juce::String label;
    double value = 0.0;
    LedLadder ladder;
    juce::AudioProcessorParameter* parameter = nullptr;
    double dragStartY = 0;
    double dragStartValue = 0;

private:
    mfd::ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CharacterCell)
};
