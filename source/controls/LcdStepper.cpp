#include "LcdStepper.h"

#include "Mfd.h"
#include "processor/PluginProcessorParameters.h"

#include <cmath>

namespace
{
constexpr juce::uint32 cardArgb = 0xff050c14;
constexpr juce::uint32 fieldArgb = 0xff02040a;
constexpr float cardInset = 8.0f;
constexpr float dragTravelPx = 160.0f; // upward travel that sweeps the whole range
constexpr double fineDragFactor = 0.2;
constexpr int firstRepeatMs = 450;
constexpr int repeatMs = 90;
constexpr double accelPerRepeat = 0.4;
constexpr double maxAccel = 6.0;
} // namespace

LcdStepper::LcdStepper (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                        const juce::String& caption, juce::Colour colour)
    : apvts (tree),
      paramId (id),
      label (caption),
      parameter (tree.getParameter (id)),
      labelColour (colour),
      valueColour (colour),
      frameColour (colour),
      stepColour (colour)
{
    // Every box the console builds names a parameter of the layout.
    jassert (parameter != nullptr);
}

LcdStepper::~LcdStepper()
{
    stopTimer();
    if (typedEditor != nullptr)
        typedEditor->onFocusLost = nullptr;
    typedEditor.reset();
}

double LcdStepper::currentRealValue() const
{
    if (parameter == nullptr)
        return 0.0;
    // A choice keeps the value a host sent; the box shows and steps from the choice it selects.
    if (auto* choice = dynamic_cast<const ChoiceParameter*> (parameter))
        return choice->getIndex();
    return parameter->convertFrom0to1 (parameter->getValue());
}

void LcdStepper::setRealValue (double value, bool notify)
{
    if (parameter == nullptr || std::isnan (value))
        return;

    const auto& range = parameter->getNormalisableRange();
    value = juce::jlimit ((double) range.start, (double) range.end, value);
    float normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) value));
    // The user picks a whole choice: its own value, which reads back as that choice.
    if (auto* choice = dynamic_cast<const ChoiceParameter*> (parameter))
        normalised = parameterSteps::choiceValue (juce::roundToInt (value), choice->choices.size());
    gesture.setNormalised (parameter, normalised); // inside the drag's or arrow's gesture, or its own
    repaint();

    if (notify && onChange)
        onChange();
}

void LcdStepper::applyOneStep()
{
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    double step = stepSize;
    if (step <= 0.0)
    {
        if (dynamic_cast<ChoiceParameter*> (parameter) != nullptr)
            step = 1.0;
        else if (range.interval > 0.0f)
            step = range.interval;
        else
            step = (range.end - range.start) / 40.0;
    }

    setRealValue (currentRealValue() + step * repeatDirection * repeatAccel, true);
}

juce::String LcdStepper::currentValueText() const
{
    const double v = currentRealValue();

    if (! choices.isEmpty())
    {
        double start = 0.0, interval = 0.0;
        if (parameter != nullptr)
        {
            start = parameter->getNormalisableRange().start;
            interval = parameter->getNormalisableRange().interval;
        }
        const auto index = (int) mfd::roundHalfEven ((v - start) / juce::jmax (interval, 1.0));
        return choices[juce::jlimit (0, choices.size() - 1, index)];
    }

    const double c = v * displayScale;
    const double rounded = std::round (c); // halves away from zero

    const bool bipolar = parameter != nullptr && parameter->getNormalisableRange().start < 0.0f;
    if (bipolar)
        return mfd::fmt (decimals == 0 ? rounded : c, decimals);

    auto text = decimals > 0 ? mfd::fmtUnsigned (c, decimals) : mfd::fmt (rounded, 0);
    const auto unit = parameter != nullptr ? parameter->getLabel() : juce::String();
    if (unit.isEmpty())
        return text;
    if (unit.startsWithChar (':'))
        return text + unit;
    return text + " " + unit;
}

void LcdStepper::updateGeometry()
{
    auto area = getLocalBounds().toFloat();
    if (framed)
        area = area.reduced (cardInset);

    if (label.isNotEmpty())
    {
        const float t = juce::jmin (area.getHeight(), 14.0f);
        area.removeFromTop (t);
        area.removeFromTop (juce::jmin (area.getHeight(), wide ? 5.0f : 2.0f));
    }

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (wide)
    {
        const float downW = juce::jmin (w, 22.0f);
        const float upW = juce::jmin (w - downW, 22.0f);
        downRect = { x, y, downW, h };
        upRect = { x + w - upW, y, upW, h };
        valueRect = { x + downW + 4.0f, y, juce::jmax (w - downW - upW - 8.0f, 0.0f), h };
        return;
    }

    const float f = juce::jmax (0.0f, juce::jmin ((h - 6.0f) * 0.34f, w * 0.9f, 48.0f));
    const float m0 = juce::jmin (h, f);
    upRect = { x + (w - f) / 2.0f, y + (m0 - f) / 2.0f, f, f };
    const float g1 = juce::jmin (h - m0, 8.0f);
    const float y2 = y + m0 + g1;
    const float h2 = h - m0 - g1;
    const float m1 = juce::jmin (h2, f);
    downRect = { x + (w - f) / 2.0f, y2 + h2 - m1 + (m1 - f) / 2.0f, f, f };
    valueRect = { x, y2, w, h2 - m1 - juce::jmin (h2 - m1, 8.0f) };
}

void LcdStepper::drawStepButton (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& glyph)
{
    g.setColour (stepColour);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
    const float glyphHeight = wide ? 12.0f : juce::jmin (area.getHeight() * 0.42f, 16.0f);
    mfd::drawGlyph (g, glyph, area, glyphHeight);
}

void LcdStepper::paint (juce::Graphics& g)
{
    auto bounds = getLocalBounds().toFloat();
    if (framed)
    {
        g.setColour (juce::Colour (cardArgb));
        g.fillRoundedRectangle (bounds, 6.0f);
        g.setColour (frameColour);
        g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                juce::jmax (bounds.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);
        bounds = bounds.reduced (cardInset);
    }

    if (label.isNotEmpty())
    {
        g.setColour (labelColour);
        g.setFont (mfd::monoFont (9.0f, true));
        g.drawText (label, bounds.withHeight (juce::jmin (bounds.getHeight(), 14.0f)),
                    juce::Justification::centred, true);
    }

    updateGeometry();

    drawStepButton (g, upRect, juce::String::charToString ((juce::juce_wchar) 0x25b2));
    drawStepButton (g, downRect, juce::String::charToString ((juce::juce_wchar) 0x25bc));

    g.setColour (juce::Colour (fieldArgb));
    g.fillRoundedRectangle (valueRect, 4.0f);
    g.setColour (valueColour);
    g.drawRoundedRectangle (valueRect, 4.0f, 1.0f);
    g.setFont (mfd::monoFont (valueFontHeight(), true));
    g.drawText (currentValueText(), valueRect, juce::Justification::centred, true);
}

void LcdStepper::resized()
{
    repaint();
}

void LcdStepper::startArrow (int direction)
{
    stopTimer();
    gesture.end();
    repeatAccel = 1.0;
    repeatPhase = 1;
    repeatDirection = direction;
    gesture.begin (parameter);
    applyOneStep();
    startTimer (firstRepeatMs);
}

void LcdStepper::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.position;
    if (upRect.contains (pos))
    {
        startArrow (+1);
        return;
    }
    if (downRect.contains (pos))
    {
        startArrow (-1);
        return;
    }
    if (! valueRect.contains (pos))
        return;

    if (e.mods.isPopupMenu() && choices.isEmpty())
    {
        beginTypedEntry();
        return;
    }

    dragStartY = pos.y;
    dragStartValue = currentRealValue();
    dragging = true;
    gesture.end();
    gesture.begin (parameter);
}

void LcdStepper::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || parameter == nullptr)
        return;

    // A double-click reset closes the press's gesture; a drag after it opens a new one.
    if (! gesture.isOpen())
        gesture.begin (parameter);

    const auto& range = parameter->getNormalisableRange();
    const double k = e.mods.isShiftDown() ? fineDragFactor : 1.0;
    const double span = (double) range.end - (double) range.start;
    setRealValue (dragStartValue + k * span * (dragStartY - e.position.y) / dragTravelPx, true);
}

void LcdStepper::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    stopTimer();
    repeatPhase = 0;
    repeatAccel = 1.0;
    gesture.end();
}

void LcdStepper::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (parameter == nullptr || ! valueRect.contains (e.position))
        return;

    gesture.end();
    gesture.setNormalised (parameter, parameter->getDefaultValue());
    if (onChange)
        onChange();
    repaint();
}

void LcdStepper::timerCallback()
{
    if (repeatPhase == 1)
    {
        repeatPhase = 2;
        repeatAccel = 1.0;
        applyOneStep();
        startTimer (repeatMs);
    }
    else if (repeatPhase == 2)
    {
        repeatAccel = juce::jmin (repeatAccel + accelPerRepeat, maxAccel);
        applyOneStep();
    }
    else
    {
        stopTimer();
    }
}

void LcdStepper::beginTypedEntry()
{
    if (typedEditor != nullptr)
        return;

    typedEditor = std::make_unique<juce::TextEditor>();
    auto& editor = *typedEditor;
    editor.setMultiLine (false);
    editor.setJustification (juce::Justification::centred);
    editor.setFont (mfd::monoFont (valueFontHeight(), true));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldArgb));
    editor.setColour (juce::TextEditor::textColourId, valueColour);
    editor.setColour (juce::TextEditor::outlineColourId, valueColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, valueColour);
    editor.setInputRestrictions (0, "-0123456789.,");
    editor.setText (mfd::plainFixed (currentRealValue() * displayScale, juce::jmax (decimals, 1)), false);
    addAndMakeVisible (editor);
    editor.setBounds (valueRect.toNearestIntEdges());

    // The editor's own key and focus handling must finish before it is deleted, and the box may be
    // gone by then (the click that took the focus can also switch the console's page).
    juce::Component::SafePointer<LcdStepper> self (this);
    juce::Component::SafePointer<juce::TextEditor> target (&editor);
    auto deferred = [self, target] (bool commit)
    {
        juce::MessageManager::callAsync ([self, target, commit]
        {
            if (self == nullptr || target == nullptr || self->typedEditor.get() != target.getComponent())
                return;
            if (commit)
                self->finishTypedEntry (true);
            else
                self->cancelTypedEntry (target.getComponent());
        });
    };
    editor.onReturnKey = [deferred] { deferred (true); };
    editor.onFocusLost = [deferred] { deferred (true); };
    editor.onEscapeKey = [deferred] { deferred (false); };

    if (editor.isShowing()) // only a box on screen can take the keyboard
        editor.grabKeyboardFocus();
    editor.selectAll();
}

void LcdStepper::cancelTypedEntry (juce::TextEditor* editor)
{
    if (typedEditor == nullptr || typedEditor.get() != editor)
        return;
    typedEditor->onFocusLost = nullptr;
    typedEditor.reset();
    repaint();
}

void LcdStepper::finishTypedEntry (bool commit)
{
    if (typedEditor == nullptr)
        return;

    if (commit)
    {
        const auto text = typedEditor->getText().trim().replace (",", ".");
        if (text.isNotEmpty() && parameter != nullptr)
        {
            gesture.end();
            gesture.begin (parameter);
            setRealValue (text.getDoubleValue() / displayScale, true);
            gesture.end();
        }
    }

    cancelTypedEntry (typedEditor.get());
}

void LcdStepper::setManagedState (bool managed, bool includeStepButtons)
{
    const juce::Colour accent (0xff8fd8ff);
    const juce::Colour selected (0xffff4fd8);
    labelColour = managed ? juce::Colour (0xff4f7f9e) : selected;
    valueColour = managed ? juce::Colour (0xffeef6fb) : selected;
    frameColour = managed ? accent.withAlpha (0.22f) : selected;
    if (includeStepButtons)
        stepColour = managed ? accent : selected;
    repaint();
}
