// The value text hosts show for each parameter, and what typed text reads back as.

#include "processor/PluginProcessorParameterText.h"
#include "processor/PluginProcessorParameters.h"
#include "ProcessorHarness.h"

#include <cmath>

namespace
{
// Each row pins the text for one value: its unit and range decide the decimals. For example, dB
// over -6..0 shows hundredths but over -40..0 shows tenths, and % stores 0..1 but shows a whole
// number out of 100, so 0.62 reads "62".
TEST (ParameterText, EachUnitReadsWithTheDecimalsItsRangeDeserves)
{
    const struct
    {
        const char* label;
        double minimum, maximum, value;
        const char* figure;
        // The label is joined with a space, except ":1", which is attached directly ("2.0:1"). An
        // empty label adds nothing.
        const char* withLabel;
    } rows[] = {
        { "Hz", 500, 7000, 4000.0002441, "4000", "4000 Hz" },
        { "Hz", 0, 300, 120.4, "120", "120 Hz" },
        { "Hz", 3200, 15000, 12345.6, "12346", "12346 Hz" },
        { "dB", -6, 0, -0.9499998, "-0.95", "-0.95 dB" },
        { "dB", -3, 0, -0.1, "-0.10", "-0.10 dB" },
        { "dB", -40, 0, -18, "-18.0", "-18.0 dB" },
        { "dB", -15, 15, 3.26, "3.3", "3.3 dB" },
        { "dB", -15, 15, -0.04, "0.0", "0.0 dB" }, // never "-0.0"
        { "%", 0, 1, 0.5, "50", "50 %" },
        { "%", 0, 1, 0.62, "62", "62 %" },
        { "%", 0, 1, 1, "100", "100 %" },
        { "%", 0, 1, 0.003, "0", "0 %" },
        { ":1", 1, 20, 2, "2.0", "2.0:1" },
        { ":1", 1, 20, 19.96, "20.0", "20.0:1" },
        { "ms", 20, 300, 80, "80", "80 ms" },
        { "ms", 10, 1000, 120, "120", "120 ms" },
        { "ms", 0.1, 100, 8, "8.0", "8.0 ms" },
        { "ms", 0, 20, 12.5, "12.5", "12.5 ms" },
        { "ms", 0.05, 5, 0.35, "0.35", "0.35 ms" },
        { "ms", 0, 50, 0.4, "0.40", "0.40 ms" }, // under 1 ms: hundredths, whatever the range
        { "x", 1, 5, 2.5, "2.50", "2.50 x" },
        { "", 0.3, 4, 1.2, "1.20", "1.20" },
        { "", 0, 1, 0.6, "0.60", "0.60" },
    };
    for (const auto& row : rows)
    {
        // The trace names the row, so a failure inside the loop shows which value, unit and range
        // broke.
        SCOPED_TRACE (testing::Message() << row.value << " " << row.label << " in " << row.minimum << ".." << row.maximum);
        const auto figure = parameterText::format (row.value, row.label, row.minimum, row.maximum);
        EXPECT_EQ (figure, row.figure);
        EXPECT_EQ (parameterText::withLabel (figure, row.label), row.withLabel);
    }
}

// Accepted text may carry the unit or not. "k" multiplies Hz by 1000, "s" turns into ms, % is
// divided by 100 whether or not it is typed, and a comma counts as the decimal point. Overflow,
// nan, inf and a unit that does not match the parameter are rejected.
TEST (ParameterText, TypedTextReadsBackInTheParametersOwnUnits)
{
    const struct
    {
        const char* text;
        const char* label;
        double value;
    } accepted[] = {
        { "50 %", "%", 0.5 },     { "50", "%", 0.5 },          { "12.5%", "%", 0.125 },    { "4k", "Hz", 4000 },
        { "4 kHz", "Hz", 4000 },  { "1.2K", "Hz", 1200 },      { "4000 Hz", "Hz", 4000 },  { " 300hz ", "Hz", 300 },
        { "-1 dB", "dB", -1 },    { "+3", "dB", 3 },           { "-0.95dB", "dB", -0.95 }, { "4,5 dB", "dB", 4.5 },
        { "2:1", ":1", 2 },       { "2.5", ":1", 2.5 },        { "80 ms", "ms", 80 },      { "1.2 s", "ms", 1200 },
        { "2.5x", "x", 2.5 },     { "1.2", "", 1.2 },          { ".5", "", 0.5 },          { "1e2", "ms", 100 },
        { "\xe2\x88\x92" "6 dB", "dB", -6 }, // the minus sign the console prints
    };
    for (const auto& row : accepted)
    {
        // Decoding as UTF-8 makes the three-byte minus sign one character rather than three stray
        // bytes.
        const auto text = juce::String (juce::CharPointer_UTF8 (row.text));
        const auto parsed = parameterText::parse (text, row.label);
        // ASSERT stops at the first unparsed row, because the next line dereferences the optional.
        ASSERT_TRUE (parsed.has_value()) << "\"" << text << "\" (" << row.label << ")";
        EXPECT_NEAR (*parsed, row.value, 1e-12) << "\"" << text << "\" (" << row.label << ")";
    }

    const struct
    {
        const char* text;
        const char* label;
    } rejected[] = {
        { "", "dB" },     { "loud", "dB" }, { "4 Hz", "dB" }, { "1e999", "dB" }, { "nan", "" },     { "inf", "" },
        { "1.2.3", "" },  { "- 1", "dB" },  { "50 % %", "%" }, { "k", "Hz" },    { "1,2,3", "" },   { "e5", "" },
    };
    for (const auto& row : rejected)
        EXPECT_FALSE (parameterText::parse (row.text, row.label).has_value()) << "\"" << row.text << "\" (" << row.label << ")";
}

// Through the parameters hosts talk to: text of a value, typed back, lands within half of the
// last digit shown; the label typed along changes nothing; text naming no number changes nothing.
TEST (ParameterText, EveryParameterRoundTripsThroughItsText)
{
    // A fresh processor, so every parameter starts at its default.
    OrvaneProcessor processor;
    int continuous = 0;
    for (auto* p : processor.getParameters())
    {
        // Every parameter must be ranged. The ASSERT ends the test, since the range is needed
        // below.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->paramID);
        const auto label = p->getLabel();

        if (auto* f = dynamic_cast<ContinuousParameter*> (p))
        {
            ++continuous;
            const auto& range = f->getNormalisableRange();
            // % parameters show the value times 100, so one shown digit is worth a hundredth as
            // much in the stored value.
            const double scale = label == "%" ? 100.0 : 1.0;
            for (int k = 0; k <= 40; ++k)
            {
                // k = 0..39 gives 40 evenly spaced points from 0 to 1, and k = 40 adds the default
                // value.
                const float normalised = k == 40 ? p->getDefaultValue() : static_cast<float> (k) / 39.0f;
                const double value = range.convertFrom0to1 (normalised);
                const auto text = p->getText (normalised, 128);
                SCOPED_TRACE (testing::Message() << value << " -> \"" << text << "\"");
                EXPECT_FALSE (text.startsWith ("-0") && text.getDoubleValue() == 0.0);

                const double back = range.convertFrom0to1 (p->getValueForText (text));
                const int decimals = parameterText::decimalsFor (value, label, range.start, range.end);
                // Half of the last shown digit, in stored units. Two decimals on dB gives 0.005,
                // and zero decimals on % gives 0.5 / 100 = 0.005.
                const double halfStep = 0.5 * std::pow (10.0, -decimals) / scale;
                // The 1.0001 factor and the 1e-6 relative slack absorb the float rounding of the
                // normalised value.
                EXPECT_LE (std::abs (back - value), halfStep * 1.0001 + 1e-6 * std::abs (value));
                EXPECT_EQ (p->getValueForText (parameterText::withLabel (text, label)), p->getValueForText (text));
            }

            // Moving off the default ensures that "unchanged" below means the current value, not a
            // reset to the default.
            f->setValueNotifyingHost (0.3f);
            EXPECT_EQ (p->getValueForText ("loud"), p->getValue());
            EXPECT_EQ (p->getValueForText (""), p->getValue());
            // Typed beyond the range: the nearest end.
            EXPECT_EQ (p->getValueForText ("1e9"), 1.0f);
            EXPECT_EQ (p->getValueForText ("-1e9"), 0.0f);
        }
        else if (auto* s = dynamic_cast<SwitchParameter*> (p))
        {
            // Below 0.5 reads Off; 0.5 and above reads On.
            EXPECT_EQ (p->getText (0.0f, 16), "Off");
            EXPECT_EQ (p->getText (0.25f, 16), "Off");
            EXPECT_EQ (p->getText (0.5f, 16), "On");
            EXPECT_EQ (p->getValueForText ("On"), 1.0f);
            EXPECT_EQ (p->getValueForText ("off"), 0.0f);
            EXPECT_EQ (p->getValueForText ("yes"), 1.0f);
            // Numbers typed to a switch follow the same 0.5 threshold.
            EXPECT_EQ (p->getValueForText ("0.7"), 1.0f);
            EXPECT_EQ (p->getValueForText ("0"), 0.0f);
            // Set to On first, so that unknown text keeping the value is told apart from a parse
            // that lands at 0.
            s->setValueNotifyingHost (1.0f);
            EXPECT_EQ (p->getValueForText ("maybe"), 1.0f);
        }
        else
        {
            const int steps = p->getNumSteps();
            for (int i = 0; i < steps; ++i)
            {
                // Choice i of n sits at i / (n - 1). For 3 choices that is 0, 0.5 and 1, and each
                // must come back exactly.
                const float normalised = static_cast<float> (i) / static_cast<float> (steps - 1);
                EXPECT_EQ (p->getValueForText (p->getText (normalised, 128)), normalised);
            }
        }
    }
    // The count is pinned, so adding or removing a continuous parameter fails here until this
    // figure changes.
    EXPECT_EQ (continuous, 61);
}
} // namespace
