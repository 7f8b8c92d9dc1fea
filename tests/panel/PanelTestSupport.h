#pragma once

#include "processor/PluginProcessor.h"
#include "panel/MfdChannelPanel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvane::test
{
// Sets a parameter through its object, as the console and the host do, in its own units.
inline void setParam (OrvaneProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float rawParam (OrvaneProcessor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> pos)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 1,
                             false);
}

// A click released at a point in the component's own coordinates.
inline void clickAt (juce::Component& c, juce::Point<float> pos) { c.mouseUp (mouseEventAt (c, pos)); }

inline void clickCentre (juce::Component& c) { clickAt (c, c.getLocalBounds().getCentre().toFloat()); }

inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// The panel at the editor's logical size on a fresh processor.
struct PanelFixture : public ::testing::Test
{
    PanelFixture()
    {
        panel = std::make_unique<MfdChannelPanel> (processor);
        panel->setSize (1000, 1000);
    }

    // Paints once, as the first frame would (the top-bar click zones come from painting).
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, 1000, 1000, true);
        juce::Graphics g (image);
        panel->paintEntireComponent (g, false);
    }

    void setMeters (float inputDb, float outputDb, float correlation, float compGainDb = 0.0f,
                    float limiterGainDb = 0.0f)
    {
        processor.meterInputDb = inputDb;
        processor.meterOutputDb = outputDb;
        processor.meterOutputLeftDb = outputDb;
        processor.meterOutputRightDb = outputDb;
        processor.meterCorrelation = correlation;
        processor.meterCompGainDb = compGainDb;
        processor.meterLimiterGainDb = limiterGainDb;
    }

    OrvaneProcessor processor;
    std::unique_ptr<MfdChannelPanel> panel;
};

// tests/panel, found from the environment ctest sets, the source path or the binary's place.
inline juce::File panelTestDir()
{
    if (auto env = juce::SystemStats::getEnvironmentVariable ("ORVANE_SOURCE_DIR", {}); env.isNotEmpty())
        return juce::File (env).getChildFile ("tests/panel");
    const juce::File fromSource (juce::File::getCurrentWorkingDirectory().getChildFile (__FILE__).getParentDirectory());
    if (fromSource.getChildFile ("golden").isDirectory())
        return fromSource;
    auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return exe.getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("tests/panel");
}
} // namespace orvane::test
