#include "ControlsFixture.h"
#include "controls/BigTile.h"
#include "controls/LedLadder.h"
#include "controls/LevelBar.h"
#include "controls/MeterCell.h"

namespace
{
using namespace orvane::test;

const juce::Colour unlit (LedLadder::unlitArgb);

TEST (LedLadder, ColourZones)
{
    const juce::Colour cyan (0xff8fd8ff), amber (0xffffb648), red (0xffff4d4d);
    const juce::Colour magenta (0xffff4fd8), white (0xffeef6fb);
    struct Row
    {
        int lit, hot, peak;
        bool custom;
        int segment;
        juce::Colour expected;
    };
    const Row rows[] = {
        { 0, 8, -1, false, 0, unlit },     { 17, 10, 16, false, 9, cyan },   { 17, 10, 16, false, 10, amber },
        { 17, 10, 16, false, 15, amber },  { 17, 10, 16, false, 16, red },   { 17, 10, 16, false, 17, unlit },
        { 20, 10, -1, false, 19, amber },  { 20, 25, -1, false, 19, cyan },  { 20, 10, 5, false, 6, red },
        { 28, 22, 26, true, 5, cyan },     { 28, 22, 26, true, 22, magenta }, { 28, 22, 26, true, 27, white },
    };
    for (const auto& row : rows)
    {
        LedLadder ladder;
        ladder.segmentCount = 28;
        ladder.litCount = row.lit;
        ladder.hotStart = row.hot;
        ladder.peakIndex = row.peak;
        if (row.custom)
        {
            ladder.customColours = true;
            ladder.hotColour = magenta;
            ladder.peakColour = white;
        }
        EXPECT_EQ (ladder.colourFor (row.segment), row.expected) << "lit " << row.lit << " segment " << row.segment;
    }
}

// Counts the lit segments a painted vertical ladder shows, bottom first, sampling segment centres.
std::vector<bool> paintedVertical (LedLadder& ladder)
{
    const auto image = paintToImage (ladder);
    const int n = ladder.segmentCount;
    const auto height = static_cast<float> (ladder.getHeight());
    const float s = (height - static_cast<float> (n - 1) * 1.5f) / static_cast<float> (n);
    std::vector<bool> lit;
    for (int p = 0; p < n; ++p)
    {
        const float centreY = height - static_cast<float> (p + 1) * (s + 1.5f) + 1.5f + s / 2;
        lit.push_back (! closeColour (image.getPixelAt (ladder.getWidth() / 2, (int) centreY), unlit, 2));
    }
    return lit;
}

TEST (LedLadder, PaintsOnlyItsSegmentsAndReversesFromTheTop)
{
    LedLadder ladder;
    ladder.vertical = true;
    ladder.segmentCount = 10;
    ladder.setSize (12, 150);

    ladder.litCount = 25; // more than there are segments: all lit, nothing beyond
    auto lit = paintedVertical (ladder);
    EXPECT_EQ (std::count (lit.begin(), lit.end(), true), 10);
    EXPECT_EQ (paintToImage (ladder).getPixelAt (6, 149).getAlpha(), 255);

    ladder.litCount = 3;
    lit = paintedVertical (ladder);
    EXPECT_TRUE (lit[0] && lit[2] && ! lit[3]);

    ladder.reversed = true;
    lit = paintedVertical (ladder);
    EXPECT_TRUE (lit[9] && lit[7] && ! lit[6] && ! lit[0]) << "a reversed ladder lights from the top";

    ladder.segmentCount = 0;
    const auto empty = paintToImage (ladder);
    EXPECT_EQ (empty.getPixelAt (6, 75).getAlpha(), 0);
}

TEST (MeterCell, LadderPlacement)
{
    MeterCell cell;
    cell.setSize (120, 300);
    EXPECT_EQ (cell.ladder.getBounds(), juce::Rectangle<int> (8, 44, 104, 4));
    cell.large = true;
    cell.resized();
    EXPECT_EQ (cell.ladder.getBounds(), juce::Rectangle<int> (10, 76, 100, 214));
    cell.setSize (120, 30); // too small for the text block: the ladder collapses, never negative
    EXPECT_EQ (cell.ladder.getHeight(), 0);
}

TEST (LevelBar, TrackAndGradientFill)
{
    LevelBar bar;
    bar.setSize (200, 29);
    bar.label = "Total GR";
    bar.valueText = "0.0 dB";
    const juce::Colour track (0xff02060c);

    bar.level = 0.0f;
    auto image = paintToImage (bar);
    EXPECT_TRUE (closeColour (image.getPixelAt (100, 23), track, 1));
    EXPECT_TRUE (closeColour (image.getPixelAt (196, 23), track, 1));

    bar.level = 1.0f;
    image = paintToImage (bar);
    EXPECT_TRUE (closeColour (image.getPixelAt (197, 23), juce::Colour (0xff8fd8ff), 4));
    EXPECT_TRUE (closeColour (image.getPixelAt (2, 23), juce::Colour (0xff2a5a78), 4));

    bar.level = std::numeric_limits<float>::quiet_NaN();
    image = paintToImage (bar);
    EXPECT_TRUE (closeColour (image.getPixelAt (100, 23), track, 1));
}

TEST (BigTile, ValueTypeSize)
{
    EXPECT_NEAR (BigTile::valueFontHeight (80.0f), 31.2f, 1e-4f);
    EXPECT_FLOAT_EQ (BigTile::valueFontHeight (200.0f), 40.0f);
    EXPECT_FLOAT_EQ (BigTile::valueFontHeight (20.0f), 0.0f);
    EXPECT_FLOAT_EQ (BigTile::valueFontHeight (0.0f), 0.0f);
}
} // namespace
