#include "PanelTestSupport.h"

#include "controls/Mfd.h"
#include "processor/PluginProcessorParameters.h"

namespace
{
using namespace orvane::test;

using SoftKeyCaption = PanelFixture;

// Every line drawn inside the caption area with the real face, no character lost.
void expectFitsWhole (const juce::String& caption, const std::vector<PageSoftKey::CaptionLine>& lines, float width)
{
    juce::String rejoined;
    for (const auto& line : lines)
    {
        const auto font = mfd::monoFont (9.5f, true).withHorizontalScale (line.horizontalScale);
        EXPECT_LE (font.getStringWidthFloat (line.text), width + 0.01f) << caption << ": " << line.text;
        EXPECT_GE (line.horizontalScale, PageSoftKey::minimumHorizontalScale) << caption;
        rejoined << (rejoined.isEmpty() || rejoined.endsWithChar (0x00b7) || rejoined.endsWithChar ('-') ? "" : " ")
                 << line.text;
    }
    EXPECT_EQ (rejoined, caption);
}

juce::String describe (const std::vector<PageSoftKey::CaptionLine>& lines)
{
    juce::StringArray parts;
    for (const auto& line : lines)
        parts.add (line.text + (line.horizontalScale < 1.0f ? " @" + juce::String (line.horizontalScale, 2) : ""));
    return parts.joinIntoString (" | ");
}
} // namespace

// The real captions at 100 %: each architecture as the Mode box sets it, then every other key.
TEST_F (SoftKeyCaption, EveryCaptionFitsItsKey)
{
    auto* architecture = dynamic_cast<ChoiceParameter*> (processor.apvts.getParameter ("zav-comp-architecture"));
    ASSERT_NE (architecture, nullptr);
    ASSERT_EQ (architecture->choices.size(), 4) << "a new circuit needs a row below";

    // How each circuit reads on the key; the longest name is squeezed by a hair rather than cut.
    const std::pair<const char*, const char*> compCaptions[] = {
        { "Clean", "Cmp\xc2\xb7" "Clean" },
        { "Radi-Dizodi I", "Cmp\xc2\xb7Radi- | Dizodi I" },
        { "Radi-Dizodi II", "Cmp\xc2\xb7Radi- | Dizodi II" },
        { "Radi-Dizodi III", "Cmp\xc2\xb7Radi- | Dizodi III @0.98" },
    };
    auto& compKey = *panel->softKeys[(size_t) MfdChannelPanel::Comp];
    const float width = compKey.captionArea().getWidth();
    EXPECT_FLOAT_EQ (width, 68.0f - 16.0f - 6.0f - 3.0f);

    for (const auto& [name, expected] : compCaptions)
    {
        const int index = architecture->choices.indexOf (name);
        ASSERT_GE (index, 0) << name;
        setParam (processor, "zav-comp-architecture", (float) index);
        panel->updateCompLabel();
        const auto lines = PageSoftKey::layoutCaption (compKey.text, mfd::monoFont (9.5f, true), width);
        EXPECT_EQ (describe (lines), utf8 (expected));
        expectFitsWhole (compKey.text, lines, width);
    }

    // The other keys, on the rider page ("Classic") and off it ("Modern"), keep one unsqueezed line.
    for (auto page : { MfdChannelPanel::Rider, MfdChannelPanel::Meter })
    {
        panel->setPage (page);
        for (size_t i = 0; i < panel->softKeys.size(); ++i)
        {
            if (i == (size_t) MfdChannelPanel::Comp)
                continue;
            const auto& key = *panel->softKeys[i];
            const auto lines = PageSoftKey::layoutCaption (key.text, mfd::monoFont (9.5f, true), key.captionArea().getWidth());
            EXPECT_EQ (describe (lines), key.text);
        }
    }
}

// Captions the console does not use today: where the break falls and what happens without one.
TEST_F (SoftKeyCaption, BreaksAtNaturalPointsAndSqueezesOnlyWhatRemains)
{
    const auto font = mfd::monoFont (9.5f, true);
    const float cell = font.getStringWidthFloat ("M"); // fixed pitch: widths in characters
    const struct
    {
        const char* caption;
        float characters;
        const char* expected;
    } cases[] = {
        { "Limiter", 7.0f, "Limiter" },                              // exactly fits: untouched
        { "Limiter", 6.0f, "Limiter @0.86" },                        // no break point: squeezed
        { "Limiter", 3.0f, "Limiter @0.70" },                        // squeezing stops at the floor
        { "Cmp\xc2\xb7Opto", 6.0f, "Cmp\xc2\xb7 | Opto" },           // after the dot
        { "Cmp\xc2\xb7Vari Mu", 6.0f, "Cmp\xc2\xb7 | Vari Mu @0.86" }, // no break fits: least squeeze
        { "Out Gain", 5.0f, "Out | Gain" },                          // at a space, which is dropped
        { "Tube-Drive", 6.0f, "Tube- | Drive" },                     // after a hyphen
        { "A B C D E F", 7.0f, "A B C | D E F" },                    // the most even break
        { "", 3.0f, "" },
    };
    for (const auto& c : cases)
    {
        const auto lines = PageSoftKey::layoutCaption (utf8 (c.caption), font, c.characters * cell);
        EXPECT_EQ (describe (lines), utf8 (c.expected)) << c.caption << " in " << c.characters;
        if (lines.size() > 1 || lines[0].horizontalScale > PageSoftKey::minimumHorizontalScale)
            expectFitsWhole (utf8 (c.caption), lines, c.characters * cell);
    }
}
