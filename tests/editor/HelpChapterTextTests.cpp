// The manual quotes ranges and defaults in its control paragraphs, "Name (range, default value)".
// These tests read them back and compare them with the live parameter layout, so a changed range
// or default cannot leave the manual behind.

#include "editor/PluginEditorHelp.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

namespace
{
struct Quote
{
    const char* chapter;
    const char* name;
    std::vector<const char*> paramIds;
    double displayScale = 1.0;
    const char* offText = "Off"; // switch values as the manual names them
    const char* onText = "On";
};

const std::vector<Quote>& quotes()
{
    static const std::vector<Quote> table {
        { "RIDER", "Adaptive", { "zav-rider-adaptive" } },
        { "RIDER", "Target", { "zav-rider-target-db" } },
        { "RIDER", "Speed", { "zav-rider-speed" }, 100.0 },
        { "RIDER", "Weight", { "zav-rider-weight-db" } },
        { "RIDER", "Range", { "zav-rider-range" } },
        { "RIDER", "Rider Attack", { "zav-rider-attack-ms" } },
        { "RIDER", "Rider Release Delay", { "zav-rider-release-delay-ms" } },
        { "RIDER", "Rider Release Fast", { "zav-rider-release-fast-ms" } },
        { "RIDER", "Rider Average", { "zav-rider-average-ms" } },
        { "RIDER", "Rider Release Slow", { "zav-rider-release-slow-ms" } },

        { "PRE", "Preamp", { "zav-preamp-enabled" } },
        { "PRE", "Sens / Drive", { "zav-preamp-drive-db" } },
        { "PRE", "Fine / Output", { "zav-preamp-output-db" } },
        { "PRE", "Mix", { "zav-preamp-mix" }, 100.0 },

        { "EQ", "EQ", { "zav-eq-enabled" } },
        { "EQ", "HPF", { "zav-eq-hpf-hz" } },
        { "EQ", "Low Gain", { "zav-eq-lf-gain-db" } },
        { "EQ", "Low Freq", { "zav-eq-lf-freq-hz" } },
        { "EQ", "Mid Gain", { "zav-eq-mid-gain-db" } },
        { "EQ", "Mid Freq", { "zav-eq-mid-freq-hz" } },
        { "EQ", "Mid Q", { "zav-eq-mid-q" } },
        { "EQ", "High Gain", { "zav-eq-hf-gain-db" } },
        { "EQ", "High Freq", { "zav-eq-hf-freq-hz" } },
        { "EQ", "Drive", { "zav-eq-drive-db" } },

        { "CMP - VARI", "Threshold", { "zav-comp-threshold-db" } },
        { "CMP - VARI", "Ratio", { "zav-comp-ratio" } },
        { "CMP - VARI", "Attack", { "zav-comp-attack-ms" } },
        { "CMP - VARI", "Knee", { "zav-comp-soft-knee-db" } },
        { "CMP - VARI", "Release Delay", { "zav-comp-release-delay-ms" } },
        { "CMP - VARI", "Release Fast", { "zav-comp-release-fast-ms" } },
        { "CMP - VARI", "Release Average", { "zav-comp-average-ms" } },
        { "CMP - VARI", "Release Slow", { "zav-comp-release-slow-ms" } },
        { "CMP - VARI", "Parallel Mix", { "zav-comp-parallel-mix" }, 100.0 },
        { "CMP - VARI", "Mode", { "zav-comp-architecture" } },
        { "CMP - VARI", "Motion", { "zav-comp-motion" }, 100.0 },
        { "CMP - VARI", "Tube DNA", { "zav-comp-tube-dna" }, 100.0 },
        { "CMP - VARI", "THD Mix", { "zav-tube-thd-mix" }, 100.0 },
        { "CMP - VARI", "Iron", { "zav-comp-iron" }, 100.0 },
        { "CMP - VARI", "Expander", { "zav-comp-expander" } },
        { "CMP - VARI", "SC HPF", { "zav-det-sc-hpf-hz" } },
        { "CMP - VARI", "Comp Auto Makeup", { "zav-comp-auto-makeup" } },
        { "CMP - VARI", "Dynamics Auto Makeup", { "zav-dyn-auto-makeup" } },
        { "CMP - VARI", "Tone", { "zav-comp-tone" } },

        { "PHASE GUARD 2", "Phase Guard 2", { "zav-phaseguard-enabled" } },

        { "LIMITER", "Input", { "zav-lim-input-db" } },
        { "LIMITER", "GR Lnk", { "zav-lim-comp-link-amount" }, 100.0 },
        { "LIMITER", "Ceiling", { "zav-lim-ceiling-db" } },
        { "LIMITER", "Hard Ceiling", { "zav-lim-hard-ceiling-db" } },
        { "LIMITER", "Attack", { "zav-lim-stage1-attack-ms" } },
        { "LIMITER", "Release", { "zav-lim-release-ms" } },
        { "LIMITER", "Knee", { "zav-lim-knee-db" } },
        { "LIMITER", "Lookahead", { "zav-lim-lookahead-ms" } },
        { "LIMITER", "True Peak", { "zav-lim-true-peak" } },
        { "LIMITER", "Stage1 Offset", { "zav-lim-stage1-offset-db" } },
        { "LIMITER", "Stage2 Offset", { "zav-lim-stage2-offset-db" } },
        { "LIMITER", "Stage2 Attack", { "zav-lim-stage2-attack-ms" } },
        { "LIMITER", "Stage3 Attack", { "zav-lim-stage3-attack-ms" } },
        { "LIMITER", "Release Adapt", { "zav-lim-release-adapt-enabled" } },
        { "LIMITER", "Release Adapt Range", { "zav-lim-release-adapt-range-db" } },
        { "LIMITER", "Release Adapt Max", { "zav-lim-release-adapt-max-mult" } },
        { "LIMITER", "Link Adaptive", { "zav-lim-link-adaptive" } },
        { "LIMITER", "Link Time", { "zav-lim-link-time-ms" } },
        { "LIMITER", "Auto Makeup", { "zav-lim-auto-makeup-enabled" } },
        { "LIMITER", "Auto Makeup Amt", { "zav-lim-auto-makeup-amount" } },
        { "LIMITER", "Auto Makeup Time", { "zav-lim-auto-makeup-time-ms" } },
        { "LIMITER", "Auto Makeup Duck", { "zav-lim-auto-makeup-duck-ms" } },
        { "LIMITER", "Auto Makeup Max", { "zav-lim-auto-makeup-max-db" } },
        { "LIMITER", "Freq Weighted", { "zav-lim-freq-weighted" } },
        { "LIMITER", "Detector Low", { "zav-lim-detector-low-hz" } },
        { "LIMITER", "Detector Low Sens", { "zav-lim-detector-low-sens" } },
        { "LIMITER", "Detector Weight Time", { "zav-lim-detector-weight-time-ms" } },
        { "LIMITER", "Detector Hold", { "zav-lim-detector-hold-ms" } },
        { "LIMITER", "Auto Makeup Severity Range", { "zav-lim-auto-makeup-severity-range-db" } },
        { "LIMITER", "Auto Makeup Derate", { "zav-lim-auto-makeup-derate-amount" } },

        { "ROUTING", "Pre/Post-Comp", { "zav-preamp-post-comp", "zav-eq-post-comp" }, 1.0, "Pre", "Post" },
    };
    return table;
}

const HelpModal::Chapter& chapterNamed (const juce::String& key)
{
    const auto index = HelpModal::findChapter (key);
    if (index < 0)
        throw std::runtime_error ("no chapter " + key.toStdString());
    return HelpModal::chapters()[static_cast<size_t> (index)];
}

struct QuotedLine
{
    std::string name, range, defaultText;
};

// Control paragraphs start at the left margin; indented lines are their explanation.
std::vector<QuotedLine> quotedLines (const juce::String& text)
{
    static const std::regex pattern (R"(^(\S.*?) \((.+), default (.+)\)$)");
    std::vector<QuotedLine> result;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        std::smatch match;
        const auto s = line.toStdString();
        if (std::regex_match (s, match, pattern))
            result.push_back ({ match[1], match[2], match[3] });
    }
    return result;
}

// The default is public only through the base class.
float defaultOf (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getDefaultValue();
}

bool near (double a, double b)
{
    return std::abs (a - b) <= 1e-4 * std::max (1.0, std::abs (b));
}

// "A to B unit": both ends and the unit.
void checkContinuous (const Quote& quote, const juce::AudioParameterFloat& parameter, const QuotedLine& line)
{
    const auto range = juce::StringArray::fromTokens (juce::String (line.range), " ", "");
    ASSERT_GE (range.size(), 3) << line.range;
    ASSERT_EQ (range[1], "to") << line.range;
    const auto& norm = parameter.getNormalisableRange();
    EXPECT_TRUE (near (range[0].getDoubleValue(), norm.start * quote.displayScale)) << line.range;
    EXPECT_TRUE (near (range[2].getDoubleValue(), norm.end * quote.displayScale)) << line.range;

    const auto unit = range.size() > 3 ? range[3] : juce::String();
    const auto label = quote.displayScale == 100.0 ? juce::String ("%") : parameter.getLabel();
    if (label.isNotEmpty())
    {
        EXPECT_EQ (unit, label) << line.range;
    }

    const auto defaultValue = parameter.convertFrom0to1 (defaultOf (parameter));
    const auto quotedDefault = juce::StringArray::fromTokens (juce::String (line.defaultText), " ", "");
    EXPECT_TRUE (near (quotedDefault[0].getDoubleValue(), defaultValue * quote.displayScale))
        << line.defaultText << " vs " << defaultValue;
    if (label.isNotEmpty())
    {
        EXPECT_EQ (quotedDefault[1], label) << line.defaultText;
    }
}

void checkSwitch (const Quote& quote, const SwitchParameter& parameter, const QuotedLine& line)
{
    EXPECT_EQ (juce::String (line.range), juce::String (quote.offText).toLowerCase() == "off"
                                              ? juce::String ("on/off")
                                              : juce::String (quote.offText) + "/" + quote.onText);
    const auto on = defaultOf (parameter) > 0.5f;
    EXPECT_EQ (juce::String (line.defaultText), juce::String (on ? quote.onText : quote.offText));
}

// Choices may be shortened to the part that differs ("Radi-Dizodi I / II / III").
void checkChoice (const ChoiceParameter& parameter, const QuotedLine& line)
{
    juce::StringArray items;
    items.addTokens (juce::String (line.range), "/", "");
    items.trim();
    ASSERT_EQ (items.size(), parameter.choices.size()) << line.range;
    for (int i = 0; i < items.size(); ++i)
        EXPECT_TRUE (parameter.choices[i] == items[i] || parameter.choices[i].endsWith (" " + items[i]))
            << items[i] << " vs " << parameter.choices[i];
    const auto defaultIndex = juce::roundToInt (parameter.convertFrom0to1 (defaultOf (parameter)));
    EXPECT_EQ (juce::String (line.defaultText), parameter.choices[defaultIndex]);
}
} // namespace

TEST (HelpChapterText, EveryQuotedRangeAndDefaultMatchesTheParameterLayout)
{
    OrvaneProcessor processor;
    std::set<std::pair<std::string, std::string>> checked;

    for (const auto& quote : quotes())
    {
        SCOPED_TRACE (std::string (quote.chapter) + " / " + quote.name);
        const auto lines = quotedLines (chapterNamed (quote.chapter).text);
        const auto found = std::find_if (lines.begin(), lines.end(),
                                         [&] (const QuotedLine& l) { return l.name == quote.name; });
        ASSERT_NE (found, lines.end()) << "the chapter no longer lists this control";
        checked.insert ({ quote.chapter, quote.name });

        for (auto* id : quote.paramIds)
        {
            SCOPED_TRACE (id);
            auto* parameter = processor.apvts.getParameter (id);
            ASSERT_NE (parameter, nullptr);
            if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
                checkContinuous (quote, *f, *found);
            else if (auto* b = dynamic_cast<SwitchParameter*> (parameter))
                checkSwitch (quote, *b, *found);
            else if (auto* c = dynamic_cast<ChoiceParameter*> (parameter))
                checkChoice (*c, *found);
            else
                FAIL() << "unexpected parameter kind";
        }
    }

    // A figure quoted in the manual that no row above checks would drift unnoticed.
    for (const auto& chapter : HelpModal::chapters())
        for (const auto& line : quotedLines (chapter.text))
            EXPECT_EQ (checked.count ({ chapter.key.toStdString(), line.name }), 1u)
                << chapter.key << ": unchecked quote \"" << line.name << " (" << line.range << ")\"";
}

TEST (HelpChapterText, ChaptersFollowTheManualsLayout)
{
    struct Expected
    {
        const char* key;
        const char* subtitle;
        std::vector<const char*> headings;
    };
    const std::vector<Expected> expected {
        { "RIDER", "Adaptive Rider -- automatic level control",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS", "FIXED INTERNAL PARAMETERS" } },
        { "PRE", "Preamp -- analog-style drive and saturation",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS", "ROUTING" } },
        { "EQ", "Four-band tone shaping with HPF and Drive",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS", "ROUTING" } },
        { "CMP - VARI", "Radi-Dizodi Compressor + Expander",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS", "LIVE VISUALIZATION",
            "FIXED INTERNAL PARAMETERS" } },
        { "PHASE GUARD 2", "Mono-safety layer", { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS" } },
        { "LIMITER", "Advanced Physics Limiter -- multi-stage brick-wall limiting",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS", "FIXED INTERNAL PARAMETERS" } },
        { "METER", "Metering and session reporting",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS" } },
        { "ROUTING", "Pre/Post-Comp buttons on the Pre and EQ pages",
          { "WHAT IT DOES", "WHY WE BUILT IT THIS WAY", "ON-SCREEN CONTROLS" } },
        { "CONTROLS", "Applies to every value box throughout the plugin",
          { "WHAT IT DOES", "DESIGN PHILOSOPHY: WHY THIS INTERFACE LOOKS THE WAY IT DOES", "HOW TO USE EACH CONTROL",
            "OTHER GENERAL CONTROLS" } },
    };

    const auto& chapters = HelpModal::chapters();
    ASSERT_EQ (chapters.size(), expected.size());
    for (size_t c = 0; c < chapters.size(); ++c)
    {
        SCOPED_TRACE (expected[c].key);
        EXPECT_EQ (chapters[c].key, juce::String (expected[c].key));
        const auto lines = juce::StringArray::fromLines (chapters[c].text);
        ASSERT_GE (lines.size(), 3);
        EXPECT_EQ (lines[0], chapters[c].key);
        EXPECT_EQ (lines[1], juce::String (expected[c].subtitle));
        EXPECT_TRUE (lines[2].isEmpty());

        // A heading is a line underlined by hyphens of its own length.
        std::vector<juce::String> headings;
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].isNotEmpty() && lines[i].containsOnly ("-"))
            {
                EXPECT_EQ (lines[i].length(), lines[i - 1].length()) << lines[i - 1];
                EXPECT_TRUE (lines[i - 2].isEmpty()) << lines[i - 1];
                headings.push_back (lines[i - 1]);
            }
        ASSERT_EQ (headings.size(), expected[c].headings.size());
        for (size_t h = 0; h < headings.size(); ++h)
            EXPECT_EQ (headings[h], juce::String (expected[c].headings[h]));

        const auto controls = chapters[c].text.fromFirstOccurrenceOf ("ON-SCREEN CONTROLS\n", false, false);
        if (controls.isNotEmpty())
        {
            EXPECT_TRUE (controls.contains ("What:")) << "controls are explained with What: lines";
        }

        for (const auto& line : lines)
            EXPECT_LE (line.length(), 72) << line;
        EXPECT_TRUE (chapters[c].text.containsOnly (
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \n.,:;-+/()%'\"<>=?!x"))
            << "plain ASCII for the monospaced text area";
    }
}
