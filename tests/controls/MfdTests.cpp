#include "controls/Mfd.h"

#include <gtest/gtest.h>

namespace
{
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

TEST (MfdFormatting, SignedAndUnsignedPrinting)
{
    struct Row
    {
        double value;
        int decimals;
        juce::String signedText, unsignedText;
    };
    const Row rows[] = {
        { 3.0, 1, "+3.0", "3.0" },
        { 0.0, 1, "0.0", "0.0" },
        { -0.0, 1, "0.0", "0.0" },
        { -6.0, 1, minus + "6.0", minus + "6.0" },
        { 250.0, 0, "250", "250" },
        { -18.0, 0, minus + "18", minus + "18" },
        { 0.62, 2, "+0.62", "0.62" },
        { -0.95, 2, minus + "0.95", minus + "0.95" },
        { 1234.5678, 3, "+1234.568", "1234.568" },
        { -90.0, 1, minus + "90.0", minus + "90.0" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (mfd::fmt (row.value, row.decimals), row.signedText) << "fmt " << row.value << " / " << row.decimals;
        EXPECT_EQ (mfd::fmtUnsigned (row.value, row.decimals), row.unsignedText)
            << "fmtUnsigned " << row.value << " / " << row.decimals;
    }
}

TEST (MfdFormatting, NeverPrintsAsciiMinusOrNonNumbers)
{
    for (const double v : { -1e-9, -123.25, -1e6 })
        EXPECT_FALSE (mfd::fmt (v, 2).containsChar ('-')) << v;
    EXPECT_EQ (mfd::fmt (std::numeric_limits<double>::quiet_NaN(), 1), "0.0");
    EXPECT_EQ (mfd::fmt (std::numeric_limits<double>::infinity(), 1), "0.0");
    // The typed-entry text keeps an ASCII sign the text field accepts.
    EXPECT_EQ (mfd::plainFixed (-6.0, 1), "-6.0");
}

TEST (MfdFormatting, RoundHalfEven)
{
    const std::pair<double, double> rows[] = { { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 12.4, 12 }, { 16.5, 16 },
                                               { 17.0, 17 }, { -0.5, 0 }, { -1.5, -2 }, { 2.6, 3 } };
    for (const auto& [in, out] : rows)
        EXPECT_EQ (mfd::roundHalfEven (in), out) << in;
}

TEST (MfdFonts, FallBackToMonospacedAndSansFamilies)
{
    const juce::StringArray installed { "DejaVu Sans", "DejaVu Sans Mono", "ibm plex mono" };
    EXPECT_EQ (mfd::resolveFamily ("IBM Plex Mono", "Fallback Mono", installed), "IBM Plex Mono");
    EXPECT_EQ (mfd::resolveFamily ("Archivo", "Fallback Sans", installed), "Fallback Sans");
}

TEST (MfdFonts, InstalledFamiliesAreUsedWithBold)
{
    // Both families are installed on the build machines; a proportional substitute would break
    // the console's number columns.
    const auto mono = mfd::monoFont (13.0f, true);
    EXPECT_EQ (mono.getTypefaceName(), "IBM Plex Mono");
    EXPECT_TRUE (mono.isBold());
    EXPECT_FALSE (mfd::monoFont (13.0f, false).isBold());
    EXPECT_FLOAT_EQ (mono.getHeight(), 13.0f);
    EXPECT_GT (mono.getStringWidthFloat ("MMMM"), 0.0f);
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("MMMM"));

    const auto logo = mfd::archivoFont (22.0f);
    EXPECT_EQ (logo.getTypefaceName(), "Archivo");
    EXPECT_TRUE (logo.isBold());
}
} // namespace
