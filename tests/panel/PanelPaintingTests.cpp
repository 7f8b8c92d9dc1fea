#include "PanelTestSupport.h"

using namespace orvane::test;

using PanelPainting = PanelFixture;

namespace
{
juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p) { return image.getPixelAt ((int)p.x, (int)p.y); }

juce::Image render (MfdChannelPanel& panel)
{
    juce::Image image (juce::Image::ARGB, 1000, 1000, true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST_F (PanelPainting, RiderLampsShowTheDefaultModes)
{
    panel->tick();
    auto image = render (*panel);
    const auto strip = panel->riderStripArea;
    const float slot = strip.getWidth() * 0.25f;
    const juce::uint32 want[] = { 0xff3bf58e, 0xff3bf58e, 0xff3bf58e, 0xff132018 }; // PG2, ADAPT, LINK on; BYPASS off
    for (int i = 0; i < 4; ++i)
    {
        const juce::Point<float> lamp (strip.getX() + (float)i * slot + 5.0f, strip.getCentreY());
        EXPECT_EQ (pixelAt (image, lamp).getARGB(), want[i]) << MfdChannelPanel::labels[i];
    }

    setParam (processor, "zav-bypass", 1.0f);
    image = render (*panel);
    EXPECT_EQ (pixelAt (image, { strip.getX() + 3 * slot + 5.0f, strip.getCentreY() }).getARGB(), 0xff3bf58eu);
}

TEST_F (PanelPainting, EveryPagePaintsWithoutTouchingState)
{
    for (int page = 0; page < 6; ++page)
    {
        panel->setPage (static_cast<MfdChannelPanel::Page> (page));
        for (int sub = 0; sub < panel->subPageCount(); ++sub)
        {
            const auto memo = panel->memoText;
            panel->tick();
            render (*panel);
            EXPECT_EQ (panel->page, page);
            EXPECT_EQ (panel->subPage, sub);
            EXPECT_EQ (panel->memoText, memo);
            panel->changeSubPage (1);
        }
    }
}

TEST_F (PanelPainting, MemoLampUsesTheMemoColour)
{
    setMeters (-10, 0.5f, 1.0f);
    panel->tick();
    const auto image = render (*panel);
    const auto m = panel->memoArea;
    const float e = 14.0f;
    EXPECT_EQ (pixelAt (image, { m.getX() + 14.0f + e / 2.0f, m.getCentreY() }).getARGB(), 0xffff4d4du);
}

TEST_F (PanelPainting, ScaledPaintingKeepsTheBackgroundInPlace)
{
    // The editor scales the console with a transform; the cached fills must follow it.
    const auto plain = render (*panel);
    juce::Image scaled (juce::Image::ARGB, 1500, 1500, true);
    {
        juce::Graphics g (scaled);
        g.addTransform (juce::AffineTransform::scale (1.5f));
        panel->paintEntireComponent (g, false);
    }
    const juce::Point<int> probes[] = {
        { 300, 300 }, { 700, 600 }, { 5, 500 }, { 500, 995 }, { 185, 300 }, { 500, 815 }
    };
    for (auto p : probes)
    {
        const auto a = plain.getPixelAt (p.x, p.y);
        const auto b = scaled.getPixelAt (p.x * 3 / 2, p.y * 3 / 2);
        EXPECT_NEAR (a.getRed(), b.getRed(), 3) << p.toString();
        EXPECT_NEAR (a.getGreen(), b.getGreen(), 3) << p.toString();
        EXPECT_NEAR (a.getBlue(), b.getBlue(), 3) << p.toString();
        EXPECT_NEAR (a.getAlpha(), b.getAlpha(), 3) << p.toString();
    }
    // Outside the rounded bezel nothing is drawn.
    EXPECT_EQ (scaled.getPixelAt (0, 0).getAlpha(), 0);
}
