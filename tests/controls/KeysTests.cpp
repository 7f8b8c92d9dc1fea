#include "ControlsFixture.h"
#include "controls/CharacterCell.h"
#include "controls/PageSoftKey.h"
#include "controls/RoutingSwitch.h"
#include "controls/SimpleButton.h"
#include "controls/ToggleKey.h"

namespace
{
using namespace orvane::test;

class KeysTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.apvts.getParameter (id); }

    template <typename C>
    static void click (C& c, juce::Point<float> downAt, juce::Point<float> upAt)
    {
        c.mouseDown (mouseEvent (c, downAt, downAt));
        c.mouseDrag (mouseEvent (c, upAt, downAt));
        c.mouseUp (mouseEvent (c, upAt, downAt, juce::ModifierKeys()));
    }

    WidgetTestProcessor processor;
};

TEST_F (KeysTest, ToggleKeyFlipsOnlyOnReleaseInsideAndFlashes)
{
    ToggleKey key (processor.apvts, "zav-eq-enabled", "EQ");
    key.setSize (150, 24);
    auto& p = param ("zav-eq-enabled");
    int clicks = 0;
    key.onClick = [&clicks] { ++clicks; };
    GestureRecorder recorder (p);

    click (key, { 20, 12 }, { 200, 12 }); // pressed, dragged off, released outside
    EXPECT_FALSE (key.isOn());
    EXPECT_FALSE (key.flashing);
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (recorder.summary(), "");

    click (key, { 20, 12 }, { 30, 10 });
    EXPECT_TRUE (key.isOn());
    EXPECT_TRUE (key.flashing);
    EXPECT_EQ (key.getTimerInterval(), 9000);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (recorder.summary(), "begin values end");

    key.timerCallback();
    EXPECT_FALSE (key.flashing);
    EXPECT_FALSE (key.isTimerRunning());

    click (key, { 20, 12 }, { 20, 12 });
    EXPECT_FALSE (key.isOn());
}

TEST_F (KeysTest, ToggleKeyFollowsAutomationWithoutFlashing)
{
    ToggleKey key (processor.apvts, "zav-bypass", "Bypass");
    key.setSize (150, 24);
    const auto green = juce::Colour (0xff3bf58e);

    EXPECT_FALSE (closeColour (paintToImage (key).getPixelAt (75, 0), green));
    param ("zav-bypass").setValueNotifyingHost (1.0f);
    EXPECT_TRUE (closeColour (paintToImage (key).getPixelAt (75, 0), green)) << "on outline";
    EXPECT_FALSE (key.flashing);
}

TEST_F (KeysTest, KeysAndRoutingReadAValueBetweenTheStepsAsTheAudioDoes)
{
    // A host's ramp leaves a switch anywhere between 0 and 1: on at 0.5 and above, as the chain.
    ToggleKey key (processor.apvts, "zav-eq-enabled", "EQ");
    key.setSize (150, 24);
    RoutingSwitch routing (processor.apvts, "zav-eq-post-comp", "EQ");
    routing.setSize (300, 120);
    auto& enabled = param ("zav-eq-enabled");
    auto& post = param ("zav-eq-post-comp");
    const auto green = juce::Colour (0xff3bf58e);

    for (const float sent : { 0.5f, 0.4999f, 0.83f, 0.21f })
    {
        SCOPED_TRACE (testing::Message() << "sent " << sent);
        enabled.setValueNotifyingHost (sent);
        post.setValueNotifyingHost (sent);
        routing.refreshActiveFlags();
        EXPECT_EQ (key.isOn(), sent >= 0.5f);
        EXPECT_EQ (closeColour (paintToImage (key).getPixelAt (75, 0), green), sent >= 0.5f) << "on outline";
        EXPECT_EQ (routing.postButton.active, sent >= 0.5f);
        EXPECT_EQ (routing.preButton.active, sent < 0.5f);
        EXPECT_EQ (enabled.getValue(), sent) << "a key only reads; the value stays what the host sent";
    }

    // A click from a value between the steps sets the other step, in one gesture.
    GestureRecorder recorder (enabled);
    enabled.setValueNotifyingHost (0.62f);
    recorder.clear();
    click (key, { 20, 12 }, { 20, 12 });
    EXPECT_EQ (enabled.getValue(), 0.0f);
    EXPECT_EQ (recorder.summary(), "begin values end");
    enabled.setValueNotifyingHost (0.38f);
    recorder.clear();
    click (key, { 20, 12 }, { 20, 12 });
    EXPECT_EQ (enabled.getValue(), 1.0f);
    EXPECT_EQ (recorder.summary(), "begin values end");
}

TEST (BypassKey, TheHostsBypassButtonMovesTheConsolesBypassKey)
{
    OrvaneProcessor processor;
    ToggleKey key (processor.apvts, "zav-bypass", "Bypass");
    auto* hostBypass = processor.getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    hostBypass->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (key.isOn());
    hostBypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (key.isOn());
}

TEST_F (KeysTest, ButtonsAndSoftKeysActOnReleaseInside)
{
    SimpleButton button ("PEAK", juce::Colour (0xff8fd8ff), juce::Colour (0xff4f7f9e));
    PageSoftKey softKey ("EQ");
    int buttonClicks = 0, keyClicks = 0;
    button.onClick = [&buttonClicks] { ++buttonClicks; };
    softKey.onClick = [&keyClicks] { ++keyClicks; };
    button.setSize (80, 22);
    softKey.setSize (68, 34);

    click (button, { 10, 10 }, { 10, 40 });
    click (softKey, { 10, 10 }, { -5, 10 });
    EXPECT_EQ (buttonClicks, 0);
    EXPECT_EQ (keyClicks, 0);

    click (button, { 10, 10 }, { 70, 20 });
    click (softKey, { 10, 10 }, { 60, 30 });
    EXPECT_EQ (buttonClicks, 1);
    EXPECT_EQ (keyClicks, 1);
}

TEST_F (KeysTest, RoutingSwitchLightsTheChosenPath)
{
    RoutingSwitch routing (processor.apvts, "zav-eq-post-comp", "EQ");
    routing.setSize (300, 120);
    auto& p = param ("zav-eq-post-comp");

    EXPECT_TRUE (routing.preButton.active);
    EXPECT_FALSE (routing.postButton.active);
    EXPECT_EQ (routing.preButton.activeColour, juce::Colour (0xffff4fd8));

    EXPECT_EQ (routing.preButton.getBounds(), juce::Rectangle<int> (10, 34, 135, 62));
    EXPECT_EQ (routing.postButton.getBounds(), juce::Rectangle<int> (155, 34, 135, 62));
    EXPECT_EQ (routing.recommendedArea, juce::Rectangle<int> (10, 96, 135, 14));
    EXPECT_EQ (routing.alternativeArea, juce::Rectangle<int> (155, 96, 135, 14));

    GestureRecorder recorder (p);
    click (routing.postButton, { 20, 20 }, { 20, 20 });
    EXPECT_GT (p.getValue(), 0.5f);
    EXPECT_TRUE (routing.postButton.active);
    EXPECT_FALSE (routing.preButton.active);
    EXPECT_EQ (recorder.summary(), "begin values end");

    // Clicking the lit button again sets the same value again, still inside a gesture.
    recorder.clear();
    click (routing.postButton, { 20, 20 }, { 20, 20 });
    EXPECT_GT (p.getValue(), 0.5f);
    EXPECT_EQ (recorder.summary().rfind ("begin", 0), 0u);

    click (routing.preButton, { 20, 20 }, { 20, 20 });
    EXPECT_LT (p.getValue(), 0.5f);
    EXPECT_TRUE (routing.preButton.active);

    // Automation shows once the console refreshes the flags.
    p.setValueNotifyingHost (1.0f);
    routing.refreshActiveFlags();
    EXPECT_TRUE (routing.postButton.active);
}

TEST_F (KeysTest, CharacterCellDragsAndResets)
{
    auto& motion = param ("zav-comp-motion");
    for (const bool shift : { false, true })
    {
        CharacterCell cell;
        cell.setSize (180, 400);
        cell.parameter = &motion;
        cell.showValue (0.40);
        GestureRecorder recorder (motion);

        const juce::Point<float> start (90, 200);
        cell.mouseDown (mouseEvent (cell, start, start));
        for (int dy = 8; dy <= 32; dy += 8)
            cell.mouseDrag (mouseEvent (cell, start.translated (0.0f, (float) -dy), start, leftButton (shift)));
        cell.mouseUp (mouseEvent (cell, start.translated (0, -32), start, juce::ModifierKeys()));

        EXPECT_NEAR (motion.getValue(), shift ? 0.44f : 0.60f, 1e-6f);
        EXPECT_NEAR (cell.value, shift ? 0.44 : 0.60, 1e-9);
        EXPECT_EQ (recorder.summary(), "begin values end");
    }

    CharacterCell cell;
    cell.parameter = &motion;
    GestureRecorder recorder (motion);
    const juce::Point<float> at (10, 10);
    cell.mouseDown (mouseEvent (cell, at, at));
    cell.mouseDoubleClick (mouseEvent (cell, at, at, leftButton(), 2));
    cell.mouseUp (mouseEvent (cell, at, at, juce::ModifierKeys()));
    EXPECT_NEAR (realValue (motion), 0.62f, 1e-6f);
    EXPECT_EQ (recorder.summary(), "begin end begin values end");
}

TEST_F (KeysTest, CharacterCellWithoutParameterIgnoresTheMouse)
{
    CharacterCell cell;
    cell.setSize (180, 400);
    cell.showValue (0.3);
    const juce::Point<float> start (90, 200);
    cell.mouseDown (mouseEvent (cell, start, start));
    cell.mouseDrag (mouseEvent (cell, start.translated (0, -80), start));
    cell.mouseUp (mouseEvent (cell, start, start, juce::ModifierKeys()));
    cell.mouseDoubleClick (mouseEvent (cell, start, start, leftButton(), 2));
    EXPECT_DOUBLE_EQ (cell.value, 0.3);
}

TEST_F (KeysTest, CharacterCellColoursAndLadder)
{
    const auto cyan = juce::Colour (0xff8fd8ff), amber = juce::Colour (0xffffb648), red = juce::Colour (0xffff4d4d);
    struct Row
    {
        double value;
        juce::Colour number;
        int lit;
        int firstHot, firstPeak; // -1: none lit
    };
    const Row rows[] = { { 0.62, amber, 12, 10, -1 }, { 0.85, red, 17, 10, 16 }, { 0.3, cyan, 6, -1, -1 },
                         { 1.7, red, 20, 10, 16 }, { -0.2, cyan, 0, -1, -1 } };
    for (const auto& row : rows)
    {
        CharacterCell cell;
        cell.setSize (180, 400);
        cell.showValue (row.value);
        EXPECT_EQ (CharacterCell::amountColour (cell.value), row.number) << row.value;
        EXPECT_EQ (cell.ladder.litCount, row.lit) << row.value;
        EXPECT_TRUE (cell.ladder.vertical);
        EXPECT_EQ (cell.ladder.getBounds(), juce::Rectangle<int> (10, 64, 160, 326));
        for (int i = 0; i < 20; ++i)
        {
            juce::Colour expected (LedLadder::unlitArgb);
            if (i < row.lit)
                expected = (row.firstPeak >= 0 && i >= row.firstPeak) ? red : (i >= 10 ? amber : cyan);
            EXPECT_EQ (cell.ladder.colourFor (i), expected) << row.value << " segment " << i;
        }
    }
}
} // namespace
