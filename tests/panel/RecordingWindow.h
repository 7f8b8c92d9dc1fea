#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane::test
{
// A window without a screen whose peer only keeps the areas its components invalidate, as a real
// window collects them between two paints. Shared by the panel tests and the frame benchmark.
class RecordingPeer : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, juce::RectangleList<int>& sink) : juce::ComponentPeer (c, 0), invalid (sink) {}

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    void repaint (const juce::Rectangle<int>& area) override { invalid.add (area); }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }

private:
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    juce::RectangleList<int>& invalid;
    juce::Rectangle<int> bounds;
};

// Holds one component at its full size on the recording peer.
class RecordingWindow : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& content)
    {
        setBounds (content.getBounds().withZeroOrigin());
        content.setTopLeftPosition (0, 0);
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~RecordingWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    juce::ComponentPeer* createNewPeer (int, void*) override { return new RecordingPeer (*this, invalid); }

    // Paints what was invalidated since the last call into `image`, as the window's next frame.
    void paintInvalid (juce::Image& image)
    {
        if (!invalid.isEmpty())
        {
            // A window clears what it repaints, so translucent edges do not build up.
            for (const auto& r : invalid)
                image.clear (r);
            juce::Graphics g (image);
            g.reduceClipRegion (invalid);
            paintEntireComponent (g, false);
        }
        invalid.clear();
    }

    juce::RectangleList<int> invalid;
};
} // namespace orvane::test
