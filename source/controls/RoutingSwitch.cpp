#include "RoutingSwitch.h"

#include "Mfd.h"
#include "processor/PluginProcessorParameters.h"

namespace
{
constexpr juce::uint32 accentArgb = 0xff8fd8ff;
constexpr juce::uint32 litArgb = 0xffff4fd8;
} // namespace

RoutingSwitch::RoutingSwitch (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                              const juce::String& moduleTitle)
    : apvts (tree),
      paramId (id),
      title (moduleTitle),
      parameter (tree.getParameter (id)),
      preButton ("PRE COMP", juce::Colour (accentArgb), juce::Colour (accentArgb)),
      postButton ("POST COMP", juce::Colour (accentArgb), juce::Colour (accentArgb))
{
    preButton.activeColour = juce::Colour (litArgb);
    postButton.activeColour = juce::Colour (litArgb);
    preButton.setTooltip ("Routes the signal before the Compressor -- the standard, recommended path.");
    postButton.setTooltip ("Routes the signal after the Compressor -- an alternative option; compare by ear.");
    addAndMakeVisible (preButton);
    addAndMakeVisible (postButton);

    preButton.onClick = [this] { setPost (false); };
    postButton.onClick = [this] { setPost (true); };

    refreshActiveFlags();
}

void RoutingSwitch::setPost (bool post)
{
    gesture.setNormalised (parameter, post ? 1.0f : 0.0f);
    refreshActiveFlags();
}

void RoutingSwitch::refreshActiveFlags()
{
    const bool post = switchIsOn (parameter);
    if (postButton.active == post && preButton.active == ! post)
        return; // called every frame; unchanged buttons need no drawing
    postButton.active = post;
    preButton.active = ! post;
    preButton.repaint();
    postButton.repaint();
}

void RoutingSwitch::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colour (accentArgb).withAlpha (0.22f));
    g.drawRoundedRectangle (mfd::outlineBounds (bounds), 6.0f, 1.0f);

    g.setColour (juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (10.0f, true));
    const juce::Rectangle<float> titleArea (bounds.getX() + 10.0f, bounds.getY() + 10.0f,
                                            juce::jmax (bounds.getWidth() - 20.0f, 0.0f),
                                            juce::jmax (juce::jmin (bounds.getHeight() - 20.0f, 16.0f), 0.0f));
    g.drawText (title + " " + mfd::middleDot() + " vs Compressor", titleArea, juce::Justification::centredLeft, true);

    g.setFont (mfd::monoFont (8.5f, true));
    g.setColour (juce::Colour (0xff3bf58e).withAlpha (0.65f));
    g.drawText ("recommended", recommendedArea, juce::Justification::centred, true);
    g.setColour (juce::Colour (0xffffb648).withAlpha (0.65f));
    g.drawText ("alternative", alternativeArea, juce::Justification::centred, true);
}

void RoutingSwitch::resized()
{
    const int innerW = juce::jmax (getWidth() - 20, 0);
    const int innerH = juce::jmax (getHeight() - 20, 0);
    const int x0 = 10;
    const int titleH = juce::jmin (innerH, 24);
    const int restH = innerH - titleH;
    const int captionH = juce::jmin (restH, 14);
    const int buttonH = restH - captionH;
    const int rowTop = 10 + titleH;

    const int preW = juce::jmax (0, juce::jmin (innerW, (innerW - 10) / 2));
    const int gap = juce::jmin (innerW - preW, 10);
    const int postX = x0 + preW + gap;
    const int postW = innerW - preW - gap;

    preButton.setBounds (x0, rowTop, preW, buttonH);
    postButton.setBounds (postX, rowTop, postW, buttonH);
    recommendedArea = { x0, rowTop + buttonH, preW, captionH };
    alternativeArea = { postX, rowTop + buttonH, postW, captionH };
}
