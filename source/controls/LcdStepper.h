#pragma once

#include "ParameterGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// An LCD-style value box bound to one parameter: drag to scrub (Shift finer), arrows to step with
// auto-repeat, double-click to reset, right-click to type. The box keeps no value of its own.
class LcdStepper : public juce::Component,
                   public juce::Timer,
                   public juce::SettableTooltipClient
{
public:
    LcdStepper (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramId,
                const juce::String& label, juce::Colour colour);
    ~LcdStepper() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void timerCallback() override;

    void setRealValue (double value, bool notify);
    void applyOneStep();
    void beginTypedEntry();
    void finishTypedEntry (bool commit);
    juce::String currentValueText() const;
    void drawStepButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& glyph);
    void setManagedState (bool managed, bool includeStepButtons);

    // The parameter's value in its own units (0 without a parameter).
    double currentRealValue() const;

    // Computes upRect, downRect and valueRect for the current size, as painting does.
    void updateGeometry();

    std::function<void()> onChange;
    juce::AudioProcessorValueTreeState& apvts;
    juce::String paramId;
    juce::String label;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::Colour labelColour;
    juce::Colour valueColour;
    juce::Colour frameColour;
    juce::Colour stepColour;
    bool framed = true;
    juce::StringArray choices;
    double displayScale = 1.0;
    double stepSize = -1.0;
    int decimals = 1;
    bool wide = false;
    juce::Rectangle<float> upRect, downRect, valueRect;
    bool dragging = false;
    double dragStartY = 0;
    double dragStartValue = 0;
    std::unique_ptr<juce::TextEditor> typedEditor;
    int repeatPhase = 0;
    int repeatDirection = 0;
    double repeatAccel = 1.0;

private:
    void startArrow (int direction);
    void cancelTypedEntry (juce::TextEditor* editor);
    float valueFontHeight() const { return wide ? 16.0f : 13.0f; }

    // A drag or a held arrow is one gesture from press to release; other edits get their own.
    mfd::ParameterGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LcdStepper)
};
