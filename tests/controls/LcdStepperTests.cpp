#include "ControlsFixture.h"
#include "controls/LcdStepper.h"
#include "processor/PluginProcessorParameters.h"

namespace
{
using namespace orvane::test;

const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

class LcdStepperTest : public ::testing::Test
{
protected:
    std::unique_ptr<LcdStepper> makeBox (const juce::String& id, double scale = 1.0, int decimals = 1,
                                         int width = 120, int height = 160)
    {
        auto box = std::make_unique<LcdStepper> (processor.apvts, id, "Cap", juce::Colour (0xff8fd8ff));
        box->displayScale = scale;
        box->decimals = decimals;
        box->setSize (width, height);
        paintToImage (*box); // hit tests use the painted geometry
        return box;
    }

    juce::RangedAudioParameter& param (const juce::String& id) { return *processor.apvts.getParameter (id); }

    static void press (LcdStepper& box, juce::Point<float> at, juce::ModifierKeys mods = leftButton())
    {
        box.mouseDown (mouseEvent (box, at, at, mods));
    }

    static void dragTo (LcdStepper& box, juce::Point<float> from, juce::Point<float> to, bool shift = false)
    {
        box.mouseDrag (mouseEvent (box, to, from, leftButton (shift)));
    }

    static void release (LcdStepper& box, juce::Point<float> at)
    {
        box.mouseUp (mouseEvent (box, at, at, juce::ModifierKeys()));
    }

    WidgetTestProcessor processor;
};

TEST_F (LcdStepperTest, ShownText)
{
    const auto architectureChoices = dynamic_cast<ChoiceParameter&> (param ("zav-comp-architecture")).choices;
    struct Row
    {
        const char* id;
        double scale;
        int decimals;
        bool useChoices;
        float value;
        juce::String expected;
    };
    const Row rows[] = {
        { "zav-preamp-drive-db", 1.0, 1, false, 3.0f, "+3.0" },
        { "zav-preamp-drive-db", 1.0, 1, false, 0.0f, "0.0" },
        { "zav-preamp-drive-db", 1.0, 1, false, -6.0f, minus + "6.0" },
        { "zav-rider-target-db", 1.0, 0, false, -18.5f, minus + "19" }, // halves away from zero
        { "zav-eq-lf-freq-hz", 1.0, 0, false, 300.0f, "300 Hz" },
        { "zav-eq-hpf-hz", 1.0, 1, false, 0.0f, "0.0 Hz" },
        { "zav-comp-ratio", 1.0, 1, false, 2.0f, "2.0:1" },
        { "zav-comp-motion", 100.0, 0, false, 0.62f, "62 %" },
        { "zav-preamp-mix", 100.0, 1, false, 0.5f, "50.0 %" },
        { "zav-comp-attack-ms", 1.0, 1, false, 12.0f, "12.0 ms" },
        { "zav-eq-mid-q", 1.0, 2, false, 1.2f, "1.20" },
        { "zav-comp-architecture", 1.0, 0, true, 3.0f, "Radi-Dizodi III" },
        { "zav-comp-architecture", 1.0, 0, true, 0.0f, "Clean" },
        { "zav-comp-architecture", 1.0, 0, false, 2.0f, "2" }, // no names copied: the plain index
    };
    for (const auto& row : rows)
    {
        auto box = makeBox (row.id, row.scale, row.decimals);
        if (row.useChoices)
            box->choices = architectureChoices;
        setReal (param (row.id), row.value);
        EXPECT_EQ (box->currentValueText(), row.expected) << row.id << " at " << row.value;
    }
}

TEST_F (LcdStepperTest, DragSweepsTheRangeIn160PixelsAndIsOneGesture)
{
    for (const bool shift : { false, true })
    {
        auto box = makeBox ("zav-preamp-mix", 100.0);
        auto& mix = param ("zav-preamp-mix");
        setReal (mix, 0.2f);
        GestureRecorder recorder (mix);
        int changes = 0;
        box->onChange = [&changes] { ++changes; };

        const auto start = box->valueRect.getCentre();
        press (*box, start);
        EXPECT_TRUE (box->dragging);
        for (int dy = 10; dy <= 80; dy += 10)
            dragTo (*box, start, start.translated (0.0f, (float) -dy), shift);
        release (*box, start.translated (0.0f, -80.0f));

        EXPECT_NEAR (realValue (mix), shift ? 0.3f : 0.7f, 1e-5f) << "shift " << shift;
        EXPECT_EQ (changes, 8);
        EXPECT_EQ (recorder.summary(), "begin values end");
        EXPECT_FALSE (box->dragging);
    }
}

TEST_F (LcdStepperTest, DragDownLowersAndClampsAtTheRangeEnd)
{
    auto box = makeBox ("zav-comp-threshold-db");
    auto& threshold = param ("zav-comp-threshold-db");
    setReal (threshold, -18.0f);
    const auto start = box->valueRect.getCentre();
    press (*box, start);
    dragTo (*box, start, start.translated (0.0f, 16.0f)); // a tenth of the range down: -4 dB
    EXPECT_NEAR (realValue (threshold), -22.0f, 1e-4f);
    dragTo (*box, start, start.translated (0.0f, 500.0f));
    EXPECT_NEAR (realValue (threshold), -40.0f, 1e-4f);
    release (*box, start);
}

TEST_F (LcdStepperTest, ArrowStepsThenRepeatsWithAcceleration)
{
    auto box = makeBox ("test-zero-ten");
    box->stepSize = 0.5;
    auto& p = param ("test-zero-ten");
    setReal (p, 2.0f);
    GestureRecorder recorder (p);

    const auto up = box->upRect.getCentre();
    press (*box, up);
    EXPECT_NEAR (realValue (p), 2.5f, 1e-5f);
    EXPECT_EQ (box->repeatPhase, 1);
    EXPECT_EQ (box->getTimerInterval(), 450);

    box->timerCallback(); // 450 ms held
    EXPECT_NEAR (realValue (p), 3.0f, 1e-5f);
    EXPECT_EQ (box->getTimerInterval(), 90);

    double expected = 3.0, accel = 1.0;
    for (int tick = 1; tick <= 16; ++tick)
    {
        box->timerCallback();
        accel = std::min (accel + 0.4, 6.0);
        expected = std::min (expected + 0.5 * accel, 10.0);
        ASSERT_NEAR (realValue (p), expected, 1e-4) << "tick " << tick;
    }
    EXPECT_DOUBLE_EQ (box->repeatAccel, 6.0);

    release (*box, up);
    EXPECT_EQ (box->repeatPhase, 0);
    EXPECT_FALSE (box->isTimerRunning());
    EXPECT_EQ (recorder.summary(), "begin values end");

    // The down arrow steps the other way; the automatic step is a fortieth of the range.
    box->stepSize = -1.0;
    setReal (p, 5.0f);
    const auto down = box->downRect.getCentre();
    press (*box, down);
    release (*box, down);
    EXPECT_NEAR (realValue (p), 4.75f, 1e-5f);
}

TEST_F (LcdStepperTest, ChoiceBoxStepsOneChoiceAndOffersNoTyping)
{
    auto box = makeBox ("zav-comp-architecture", 1.0, 0);
    box->stepSize = 1.0;
    box->choices = dynamic_cast<ChoiceParameter&> (param ("zav-comp-architecture")).choices;
    auto& p = param ("zav-comp-architecture");
    setReal (p, 1.0f);

    press (*box, box->upRect.getCentre());
    release (*box, box->upRect.getCentre());
    EXPECT_EQ (box->currentValueText(), "Radi-Dizodi II");

    press (*box, box->valueRect.getCentre(), rightButton());
    EXPECT_EQ (box->typedEditor, nullptr);
    EXPECT_TRUE (box->dragging); // a right press on a choice box drags like a left one
    release (*box, box->valueRect.getCentre());
}

TEST_F (LcdStepperTest, ChoiceBoxShowsWhatAValueBetweenChoicesSelectsAndStepsToAWholeChoice)
{
    auto box = makeBox ("zav-comp-architecture", 1.0, 0);
    box->stepSize = 1.0;
    box->choices = dynamic_cast<ChoiceParameter&> (param ("zav-comp-architecture")).choices;
    auto& p = param ("zav-comp-architecture");

    // VST3's reading, floor (v x 4): 0.2 is Clean (rounding would say Radi-Dizodi I).
    p.setValueNotifyingHost (0.2f);
    EXPECT_EQ (box->currentValueText(), "Clean");
    p.setValueNotifyingHost (0.74f);
    EXPECT_EQ (box->currentValueText(), "Radi-Dizodi II");

    GestureRecorder recorder (p);
    press (*box, box->upRect.getCentre());
    release (*box, box->upRect.getCentre());
    EXPECT_EQ (box->currentValueText(), "Radi-Dizodi III");
    EXPECT_EQ (p.getValue(), 1.0f);
    EXPECT_EQ (recorder.summary(), "begin values end");

    p.setValueNotifyingHost (0.3f); // Radi-Dizodi I
    press (*box, box->downRect.getCentre());
    release (*box, box->downRect.getCentre());
    EXPECT_EQ (box->currentValueText(), "Clean");
    EXPECT_EQ (p.getValue(), 0.0f);
}

TEST_F (LcdStepperTest, TypedEntryCommitsCancelsAndClamps)
{
    auto& mix = param ("zav-preamp-mix");
    struct Row
    {
        const char* typed;
        const char* action; // "return", "focus", "escape"
        float expected;
    };
    const Row rows[] = {
        { "1,5", "return", 0.015f },  // comma as decimal point
        { "-", "return", 0.0f },      // a lone minus parses as 0
        { "250", "return", 1.0f },    // clamped to the range end
        { "  ", "return", 0.2f },     // blank changes nothing
        { "75", "escape", 0.2f },     // Esc keeps the value
        { "42.5", "focus", 0.425f },  // clicking elsewhere commits
    };
    for (const auto& row : rows)
    {
        auto box = makeBox ("zav-preamp-mix", 100.0);
        setReal (mix, 0.2f);
        GestureRecorder recorder (mix);

        press (*box, box->valueRect.getCentre(), rightButton());
        ASSERT_NE (box->typedEditor, nullptr);
        EXPECT_EQ (box->typedEditor->getText(), "20.0");
        EXPECT_EQ (box->typedEditor->getBounds(), box->valueRect.toNearestIntEdges());

        box->typedEditor->setText (row.typed);
        auto& editor = *box->typedEditor;
        const juce::String action (row.action);
        if (action == "return")
            editor.onReturnKey();
        else if (action == "focus")
            editor.onFocusLost();
        else
            editor.onEscapeKey();

        EXPECT_NE (box->typedEditor, nullptr) << "the editor closes only after its own event handling";
        runMessageLoop();
        EXPECT_EQ (box->typedEditor, nullptr) << row.typed;
        EXPECT_NEAR (realValue (mix), row.expected, 1e-6f) << row.typed << " " << row.action;
        const bool changed = std::abs (row.expected - 0.2f) > 1e-6f;
        EXPECT_EQ (recorder.summary(), changed ? "begin values end" : "") << row.typed;
    }
}

TEST_F (LcdStepperTest, DeferredCommitAfterTheBoxIsGoneDoesNothing)
{
    auto& mix = param ("zav-preamp-mix");
    setReal (mix, 0.2f);
    auto box = makeBox ("zav-preamp-mix", 100.0);
    box->beginTypedEntry();
    box->typedEditor->setText ("90");
    box->typedEditor->onFocusLost(); // the click that took the focus also switched the page
    box.reset();
    runMessageLoop();
    EXPECT_NEAR (realValue (mix), 0.2f, 1e-6f);
}

TEST_F (LcdStepperTest, DoubleClickResetsToDefault)
{
    auto box = makeBox ("zav-comp-threshold-db");
    auto& p = param ("zav-comp-threshold-db");
    setReal (p, -30.0f);
    int changes = 0;
    box->onChange = [&changes] { ++changes; };
    GestureRecorder recorder (p);

    const auto at = box->valueRect.getCentre();
    press (*box, at);
    release (*box, at);
    press (*box, at);
    box->mouseDoubleClick (mouseEvent (*box, at, at, leftButton(), 2));
    release (*box, at);

    EXPECT_NEAR (realValue (p), -18.0f, 1e-5f);
    EXPECT_EQ (changes, 1);
    // Each press is its own (empty) touch; the reset is a gesture of its own, never nested.
    EXPECT_EQ (recorder.summary(), "begin end begin end begin values end");

    // On an arrow a double-click is only its two presses.
    setReal (p, -30.0f);
    const auto up = box->upRect.getCentre();
    press (*box, up);
    release (*box, up);
    press (*box, up);
    box->mouseDoubleClick (mouseEvent (*box, up, up, leftButton(), 2));
    release (*box, up);
    EXPECT_NEAR (realValue (p), -28.0f, 1e-4f);
}

TEST_F (LcdStepperTest, DestroyedMidDragClosesTheGesture)
{
    auto& p = param ("zav-comp-threshold-db");
    GestureRecorder recorder (p);
    {
        auto box = makeBox ("zav-comp-threshold-db");
        const auto at = box->valueRect.getCentre();
        press (*box, at);
        dragTo (*box, at, at.translated (0.0f, -10.0f));
    }
    EXPECT_EQ (recorder.summary(), "begin values end");
}

TEST_F (LcdStepperTest, StackedAndSideBySideGeometry)
{
    using R = juce::Rectangle<float>;
    struct Row
    {
        int w, h;
        bool framed, wide;
        const char* label;
        R up, down, value;
    };
    const Row rows[] = {
        { 60, 200, false, false, "", R (6, 0, 48, 48), R (6, 152, 48, 48), R (0, 56, 60, 88) },
        { 150, 120, true, false, "Thr", R (61.06f, 24, 27.88f, 27.88f), R (61.06f, 84.12f, 27.88f, 27.88f),
          R (8, 59.88f, 134, 16.24f) },
        { 40, 30, false, true, "", R (22, 0, 18, 30), R (0, 0, 22, 30), R (26, 0, 0, 30) },
        { 150, 78, true, true, "Target", R (120, 27, 22, 43), R (8, 27, 22, 43), R (34, 27, 82, 43) },
    };
    for (const auto& row : rows)
    {
        LcdStepper box (processor.apvts, "zav-rider-target-db", row.label, juce::Colour (0xff8fd8ff));
        box.framed = row.framed;
        box.wide = row.wide;
        box.setSize (row.w, row.h);
        paintToImage (box);
        const auto near = [] (R a, R b)
        {
            return std::abs (a.getX() - b.getX()) < 0.01f && std::abs (a.getY() - b.getY()) < 0.01f
                   && std::abs (a.getWidth() - b.getWidth()) < 0.01f && std::abs (a.getHeight() - b.getHeight()) < 0.01f;
        };
        EXPECT_TRUE (near (box.upRect, row.up)) << row.w << "x" << row.h << " up " << box.upRect.toString();
        EXPECT_TRUE (near (box.downRect, row.down)) << row.w << "x" << row.h << " down " << box.downRect.toString();
        EXPECT_TRUE (near (box.valueRect, row.value)) << row.w << "x" << row.h << " value " << box.valueRect.toString();
    }
}

TEST_F (LcdStepperTest, ArrowGlyphsAreFilledShapes)
{
    // The console face has no geometric shapes; a missing-glyph box would leave the centre empty.
    for (const bool wide : { false, true })
    {
        auto box = makeBox ("zav-rider-target-db");
        box->wide = wide;
        box->setSize (150, wide ? 78 : 200);
        box->stepColour = juce::Colour (0xffff4fd8);
        const auto image = paintToImage (*box);
        for (const auto& r : { box->upRect, box->downRect })
        {
            const auto centre = r.getCentre().toInt();
            EXPECT_TRUE (closeColour (image.getPixelAt (centre.x, centre.y), box->stepColour, 10))
                << (wide ? "wide " : "stacked ") << r.toString();
        }
    }
}

TEST_F (LcdStepperTest, ManagedAndSelectedColours)
{
    auto box = makeBox ("zav-rider-target-db");
    box->setManagedState (false, false);
    EXPECT_EQ (box->valueColour, juce::Colour (0xffff4fd8));
    EXPECT_EQ (box->stepColour, juce::Colour (0xff8fd8ff)); // arrows left alone
    box->setManagedState (false, true);
    EXPECT_EQ (box->stepColour, juce::Colour (0xffff4fd8));
    box->setManagedState (true, true);
    EXPECT_EQ (box->labelColour, juce::Colour (0xff4f7f9e));
    EXPECT_EQ (box->valueColour, juce::Colour (0xffeef6fb));
    EXPECT_EQ (box->frameColour, juce::Colour (0xff8fd8ff).withAlpha (0.22f));
    EXPECT_EQ (box->stepColour, juce::Colour (0xff8fd8ff));
}
} // namespace
