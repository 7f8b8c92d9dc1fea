#include "LedLadder.h"

namespace
{
constexpr float verticalGap = 1.5f;
constexpr float horizontalGap = 2.0f;
const juce::Colour builtInNormal { 0xff8fd8ff };
const juce::Colour builtInHot { 0xffffb648 };
const juce::Colour builtInPeak { 0xffff4d4d };
} // namespace

juce::Colour LedLadder::colourFor (int segment) const
{
    if (segment >= litCount)
        return juce::Colour (unlitArgb);
    if (peakIndex >= 0 && segment >= peakIndex)
        return customColours ? peakColour : builtInPeak;
    if (segment < hotStart)
        return customColours ? normalColour : builtInNormal;
    return customColours ? hotColour : builtInHot;
}

// Where segment i sits, or an empty rectangle when the ladder has no room for its segments.
juce::Rectangle<float> LedLadder::segmentBounds (int segment) const
{
    const int n = segmentCount;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const int p = reversed ? n - 1 - segment : segment;

    if (vertical)
    {
        const float s = (h - (float) (n - 1) * verticalGap) / (float) n;
        if (n < 1 || s <= 0.0f)
            return {};
        return { 0.0f, h - (float) (p + 1) * (s + verticalGap) + verticalGap, w, s };
    }

    const float s = (w - (float) (n - 1) * horizontalGap) / (float) n;
    if (n < 1 || s <= 0.0f)
        return {};
    return { (float) p * (s + horizontalGap), 0.0f, s, h };
}

juce::Rectangle<int> LedLadder::segmentArea (int first, int last) const
{
    first = juce::jmax (first, 0);
    last = juce::jmin (last, segmentCount);
    if (first >= last)
        return {};
    return segmentBounds (first).getUnion (segmentBounds (last - 1)).getSmallestIntegerContainer();
}

void LedLadder::paint (juce::Graphics& g)
{
    const float radius = vertical ? 1.5f : 1.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        const auto r = segmentBounds (i);
        if (r.isEmpty())
            return;
        g.setColour (colourFor (i));
        g.fillRoundedRectangle (r, radius);
    }
}
