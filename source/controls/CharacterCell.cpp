#include "CharacterCell.h"

#include "Mfd.h"

#include <cmath>

namespace
{
constexpr float inset = 10.0f;
constexpr double dragTravelPx = 160.0;
constexpr double fineDragFactor = 0.2;
constexpr int hotSegment = 10;
constexpr int peakSegment = 16;
} // namespace

CharacterCell::CharacterCell()
{
    ladder.setInterceptsMouseClicks (false, false);
    ladder.vertical = true;
    ladder.segmentCount = segments;
    ladder.hotStart = hotSegment;
    ladder.peakIndex = peakSegment;
    addAndMakeVisible (ladder);
}

juce::Colour CharacterCell::amountColour (double amount)
{
    if (amount >= 0.8)
        return juce::Colour (0xffff4d4d);
    if (amount >= 0.5)
        return juce::Colour (0xffffb648);
    return juce::Colour (0xff8fd8ff);
}

void CharacterCell::showValue (double v)
{
    value = std::isnan (v) ? 0.0 : juce::jlimit (0.0, 1.0, v);
    const auto lit = (int) mfd::roundHalfEven (value * segments);
    ladder.litCount = juce::jlimit (0, juce::jmax (ladder.segmentCount, 0), lit);
    ladder.hotStart = hotSegment;
    ladder.peakIndex = peakSegment;
    ladder.repaint();
    repaint();
}

void CharacterCell::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff02060c));
    g.fillRoundedRectangle (bounds, 4.0f);

    auto inner = bounds.reduced (inset);
    const auto labelArea = inner.removeFromTop (juce::jmin (inner.getHeight(), 16.0f));
    g.setColour (juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (11.0f, true));
    g.drawText (label, labelArea, juce::Justification::centred, true);

    inner.removeFromTop (juce::jmin (inner.getHeight(), 4.0f));
    const auto numberArea = inner.removeFromTop (juce::jmin (inner.getHeight(), 26.0f));
    g.setColour (amountColour (value));
    g.setFont (mfd::monoFont (18.0f, true));
    g.drawText (mfd::fmt (std::round (value * 100.0), 0), numberArea, juce::Justification::centred, true);
}

void CharacterCell::resized()
{
    auto inner = getLocalBounds().reduced ((int) inset);
    inner.removeFromTop (juce::jmin (inner.getHeight(), 54));
    ladder.setBounds (inner);
}

void CharacterCell::mouseDown (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;
    dragStartY = e.position.y;
    dragStartValue = value;
    gesture.end();
    gesture.begin (parameter);
}

void CharacterCell::mouseDrag (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;
    if (! gesture.isOpen())
        gesture.begin (parameter);

    const double k = e.mods.isShiftDown() ? fineDragFactor : 1.0;
    const double x = juce::jlimit (0.0, 1.0, dragStartValue + k * (dragStartY - e.position.y) / dragTravelPx);
    gesture.setNormalised (parameter, (float) x);
    showValue (x);
}

void CharacterCell::mouseUp (const juce::MouseEvent&)
{
    gesture.end();
}

void CharacterCell::mouseDoubleClick (const juce::MouseEvent&)
{
    if (parameter == nullptr)
        return;
    gesture.end();
    gesture.setNormalised (parameter, parameter->getDefaultValue());
}
