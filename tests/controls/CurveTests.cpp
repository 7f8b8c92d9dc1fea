#include "ControlsFixture.h"
#include "controls/CompReleaseCurveComponent.h"
#include "controls/CompressorScopeComponent.h"
#include "controls/DetectorCurveComponent.h"
#include "controls/EqCurveComponent.h"

namespace
{
using namespace orvane::test;

class CurveTest : public ::testing::Test
{
protected:
    void set (const juce::String& id, float value)
    {
        setReal (*processor.apvts.getParameter (id), value);
    }

    OrvaneProcessor processor;
};

TEST_F (CurveTest, EqFlatSettingsDrawAtHalfHeight)
{
    EqCurveComponent eq (processor.apvts);
    set ("zav-eq-hpf-hz", 19.0f); // below 20 Hz the high-pass is not shown
    const auto response = eq.currentResponse();
    for (const double f : { 20.0, 100.0, 1000.0, 4000.0, 20000.0 })
    {
        EXPECT_NEAR (response.magnitudeDb (f), 0.0, 1e-9) << f;
        EXPECT_FLOAT_EQ (EqCurveComponent::yForDb (response.magnitudeDb (f), 200.0f), 100.0f);
    }

    eq.setSize (300, 100);
    const auto image = paintToImage (eq);
    for (const int x : { 5, 150, 295 })
    {
        EXPECT_TRUE (closeColour (image.getPixelAt (x, 50), juce::Colour (0xff8fd8ff), 2)) << x;
        EXPECT_EQ (image.getPixelAt (x, 30).getAlpha(), 0) << x;
    }
}

TEST_F (CurveTest, EqHighPassIsFirstOrder)
{
    EqCurveComponent eq (processor.apvts);
    set ("zav-eq-hpf-hz", 100.0f);
    const auto response = eq.currentResponse();
    EXPECT_NEAR (response.magnitudeDb (100.0), -3.01, 0.02);
    EXPECT_NEAR (response.magnitudeDb (20.0), -14.15, 0.02);
    EXPECT_NEAR (response.magnitudeDb (40.0) - response.magnitudeDb (20.0), 5.4, 0.2); // nearing 6 dB/oct
    EXPECT_NEAR (response.magnitudeDb (10000.0), 0.0, 0.01);
}

TEST_F (CurveTest, EqSaturatesAtTheDisplayEdges)
{
    EqCurveComponent eq (processor.apvts);
    set ("zav-eq-mid-gain-db", 15.0f);
    set ("zav-eq-mid-q", 0.3f);
    set ("zav-eq-lf-gain-db", 15.0f);
    const auto response = eq.currentResponse();
    EXPECT_GT (response.magnitudeDb (4000.0), 15.0);
    EXPECT_FLOAT_EQ (EqCurveComponent::yForDb (response.magnitudeDb (4000.0), 100.0f), 0.0f);
    EXPECT_FLOAT_EQ (EqCurveComponent::yForDb (-15.5, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ (EqCurveComponent::yForDb (-15.0, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ (EqCurveComponent::yForDb (std::numeric_limits<double>::quiet_NaN(), 100.0f), 100.0f);

    // A cut: the bell at -12 dB reaches about -12 dB at its centre.
    set ("zav-eq-mid-gain-db", -12.0f);
    set ("zav-eq-lf-gain-db", 0.0f);
    EXPECT_NEAR (eq.currentResponse().magnitudeDb (4000.0), -12.0, 0.1);
}

TEST_F (CurveTest, ScopeAmplitudeAndTintThreshold)
{
    EXPECT_EQ (CompressorScopeComponent::amplitudeFor (-60.0), 0.0);
    EXPECT_EQ (CompressorScopeComponent::amplitudeFor (-90.0), 0.0);
    EXPECT_EQ (CompressorScopeComponent::amplitudeFor (std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_NEAR (CompressorScopeComponent::amplitudeFor (-6.0), 0.501, 0.001);
    EXPECT_EQ (CompressorScopeComponent::amplitudeFor (3.0), 1.0);

    EXPECT_EQ (CompressorScopeComponent::tintStrength (-0.48, 0.0), 0.0);
    EXPECT_EQ (CompressorScopeComponent::tintStrength (-0.3, -0.48), 0.0);
    EXPECT_GT (CompressorScopeComponent::tintStrength (-0.5, 0.0), 0.02);
    EXPECT_EQ (CompressorScopeComponent::tintStrength (-30.0, 0.0), 1.0);
}

TEST_F (CurveTest, ScopeDrawsSilenceOnTheCentreAndTintsReduction)
{
    CompressorScopeComponent scope (processor);
    scope.setSize (364, 104);
    for (int i = 0; i < 400; ++i)
        scope.push (-70.0, 0.0);
    EXPECT_EQ (scope.writeIndex, 400 % 360);

    const juce::Colour background (0xff02060c);
    auto image = paintToImage (scope);
    EXPECT_TRUE (closeColour (image.getPixelAt (180, 30), background, 1));
    EXPECT_FALSE (closeColour (image.getPixelAt (180, 52), background, 1)) << "the flat line on the centre";

    for (int i = 0; i < 360; ++i)
        scope.push (0.0, i < 180 ? -24.0 : -0.4);
    image = paintToImage (scope);
    const auto tinted = image.getPixelAt (90, 70);   // oldest half: full reduction
    const auto untinted = image.getPixelAt (270, 70); // newest half: under half a dB
    EXPECT_GT (tinted.getRed(), tinted.getBlue() + 60) << "amber over the envelope";
    EXPECT_LT (untinted.getRed(), untinted.getBlue());
}

TEST_F (CurveTest, DetectorRebuildsOnlyOnRealChanges)
{
    DetectorCurveComponent detector (processor.apvts);
    detector.setSize (400, 300);
    paintToImage (detector);
    EXPECT_FALSE (detector.curvePath.isEmpty());
    EXPECT_FLOAT_EQ (detector.cachedWidth, 400.0f);
    EXPECT_FLOAT_EQ (detector.cachedCurveHeight, 222.0f);

    const float threshold = detector.cachedThresholdDb;
    detector.curvePath.clear(); // a rebuild would refill it
    detector.cachedThresholdDb = threshold + 5e-5f;
    paintToImage (detector);
    EXPECT_TRUE (detector.curvePath.isEmpty()) << "a change below 1e-4 keeps the cached path";

    detector.cachedThresholdDb = threshold + 2e-4f;
    paintToImage (detector);
    EXPECT_FALSE (detector.curvePath.isEmpty());

    detector.curvePath.clear();
    detector.setSize (401, 300); // resizing forces a rebuild
    paintToImage (detector);
    EXPECT_FALSE (detector.curvePath.isEmpty());

    set ("zav-comp-ratio", 1.0f); // behaves as 1.01
    paintToImage (detector);
    EXPECT_FLOAT_EQ (detector.cachedRatio, 1.01f);
}

TEST_F (CurveTest, DetectorCurveShape)
{
    DetectorCurveComponent detector (processor.apvts);
    detector.rebuildCurvePath (40.0f, 40.0f, -20.0f, 4.0f, 0.0f);
    // 1 px per dB: below the threshold on the diagonal, above it a quarter of the slope.
    const auto yAt = [&detector] (float x)
    {
        juce::Path::Iterator it (detector.curvePath);
        while (it.next())
            if (std::abs (it.x1 - x) < 1e-3f)
                return it.y1;
        return -1.0f;
    };
    EXPECT_NEAR (yAt (10.0f), 30.0f, 1e-4f); // -30 dB in, -30 out
    EXPECT_NEAR (yAt (20.0f), 20.0f, 1e-4f); // the corner at the threshold
    EXPECT_NEAR (yAt (40.0f), 15.0f, 1e-4f); // 0 dB in, -15 out
}

TEST_F (CurveTest, DetectorLivePointMovesAQuarterPerPaint)
{
    DetectorCurveComponent detector (processor.apvts);
    detector.setSize (300, 200);
    detector.smoothedInputDb = -40.0f;
    detector.targetInputDb = -40.0f;
    detector.push (-12.0f, -40.0f);
    EXPECT_FLOAT_EQ (detector.grHistory[0], 12.0f);
    EXPECT_EQ (detector.grWriteIndex, 1);

    const std::pair<int, float> checkpoints[] = { { 1, 0.25f }, { 4, 0.6836f }, { 10, 0.9437f } };
    int painted = 0;
    for (const auto& [paints, fraction] : checkpoints)
    {
        for (; painted < paints; ++painted)
            paintToImage (detector);
        EXPECT_NEAR (detector.smoothedGrDb / 12.0f, fraction, 1e-3f) << paints << " paints";
    }

    detector.push (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    paintToImage (detector);
    EXPECT_TRUE (std::isfinite (detector.smoothedInputDb));
}

TEST_F (CurveTest, ReleaseCurveRunsFromSteadyToPercussive)
{
    CompReleaseCurveComponent release (processor);
    // The fresh defaults are the settings of the worked example: fast 10, slow 250, average 50,
    // delay 0.4, Radi-Dizodi I, motion 0.62, tube 0.34, all compressor memories 0.
    const auto model = release.currentModel();
    ASSERT_TRUE (model.applies);
    EXPECT_NEAR (model.fastEff, 10.0, 1e-4);
    EXPECT_NEAR (model.slowEff, 265.3, 1e-3);
    EXPECT_NEAR (model.releaseMs (0.0), 289.22, 0.005);
    EXPECT_NEAR (model.releaseMs (1.0), 28.42, 0.005);

    set ("zav-comp-architecture", 2.0f); // Radi-Dizodi II scales the character by 1.16
    EXPECT_NEAR (release.currentModel().motionE, 0.7192, 1e-4);

    processor.meterCompCrest.store (3.0f);
    EXPECT_EQ (release.currentCrest(), 1.0);
    processor.meterCompCrest.store (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (release.currentCrest(), 0.0);
}

TEST_F (CurveTest, ReleaseCurveShowsOnlyTheMessageForCleanOrNoMotion)
{
    CompReleaseCurveComponent release (processor);
    release.setSize (400, 200);
    const juce::Colour curve (0xff8fd8ff), message (0xff4f7f9e);
    const auto count = [] (const juce::Image& image, juce::Colour c)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == c ? 1 : 0;
        return n;
    };

    EXPECT_GT (count (paintToImage (release), curve), 100);

    for (const auto& [id, value] : { std::pair<const char*, float> { "zav-comp-architecture", 0.0f },
                                     std::pair<const char*, float> { "zav-comp-motion", 0.0f } })
    {
        set ("zav-comp-architecture", 1.0f);
        set ("zav-comp-motion", 0.62f);
        set (id, value);
        EXPECT_FALSE (release.currentModel().applies) << id;
        const auto image = paintToImage (release);
        EXPECT_EQ (count (image, curve), 0) << id;
        EXPECT_GT (count (image, message), 20) << id;
    }
    EXPECT_EQ (juce::String (CompReleaseCurveComponent::notApplicableText),
               "Release-curve alleen voor Radi-Dizodi\n(Mode = Clean gebruikt een ander pad)");
}
} // namespace
