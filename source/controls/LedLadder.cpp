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

void LedLadder::paint (juce::Graphics& g)
{
    const int n = segmentCount;
    if (n < 1)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (vertical)
    {
        const float s = (h - (float) (n - 1) * verticalGap) / (float) n;
        if (s <= 0.0f)
            return;
        for (int i = 0; i < n; ++i)
        {
            const int p = reversed ? n - 1 - i : i;
            g.setColour (colourFor (i));
            g.fillRoundedRectangle (0.0f, h - (float) (p + 1) * (s + verticalGap) + verticalGap, w, s, 1.5f);
        }
        return;
    }

    const float s = (w - (float) (n - 1) * horizontalGap) / (float) n;
    if (s <= 0.0f)
        return;
    for (int i = 0; i < n; ++i)
    {
        const int p = reversed ? n - 1 - i : i;
        g.setColour (colourFor (i));
        g.fillRoundedRectangle ((float) p * (s + horizontalGap), 0.0f, s, h, 1.0f);
    }
}
