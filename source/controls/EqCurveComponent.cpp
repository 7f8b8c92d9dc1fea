#include "EqCurveComponent.h"
#include "Mfd.h"

#include <cmath>
#include <complex>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double shelfSlope = 0.8;
constexpr double lowestHz = 20.0;
constexpr double decadesShown = 3.0; // 20 Hz .. 20 kHz
constexpr double hpfShownFromHz = 20.0;
const juce::Colour curveColour { 0xff8fd8ff };


EqCurveComponent::Biquad normalise (double b0, double b1, double b2, double a0, double a1, double a2)
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// Audio EQ Cookbook shelves with slope S.
EqCurveComponent::Biquad shelf (bool high, double frequencyHz, double gainDb)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = twoPi * frequencyHz / EqCurveComponent::displaySampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / 2.0 * std::sqrt ((a + 1.0 / a) * (1.0 / shelfSlope - 1.0) + 2.0);
    const double k = 2.0 * std::sqrt (a) * alpha;

    if (! high)
        return normalise (a * ((a + 1.0) - (a - 1.0) * cosW + k), 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW),
                          a * ((a + 1.0) - (a - 1.0) * cosW - k), (a + 1.0) + (a - 1.0) * cosW + k,
                          -2.0 * ((a - 1.0) + (a + 1.0) * cosW), (a + 1.0) + (a - 1.0) * cosW - k);

    return normalise (a * ((a + 1.0) + (a - 1.0) * cosW + k), -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW),
                      a * ((a + 1.0) + (a - 1.0) * cosW - k), (a + 1.0) - (a - 1.0) * cosW + k,
                      2.0 * ((a - 1.0) - (a + 1.0) * cosW), (a + 1.0) - (a - 1.0) * cosW - k);
}

// Audio EQ Cookbook peaking bell.
EqCurveComponent::Biquad bell (double frequencyHz, double gainDb, double q)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = twoPi * frequencyHz / EqCurveComponent::displaySampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double cosW = std::cos (w);
    return normalise (1.0 + alpha * a, -2.0 * cosW, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cosW, 1.0 - alpha / a);
}
} // namespace

double EqCurveComponent::Biquad::magnitudeAt (double w) const
{
    const std::complex<double> z = std::polar (1.0, -w);
    const auto numerator = b0 + z * (b1 + z * b2);
    const auto denominator = 1.0 + z * (a1 + z * a2);
    return std::abs (numerator) / std::max (std::abs (denominator), 1e-9);
}

double EqCurveComponent::Response::magnitudeDb (double frequencyHz) const
{
    const double w = twoPi * frequencyHz / displaySampleRate;
    double m = lowShelf.magnitudeAt (w) * bell.magnitudeAt (w) * highShelf.magnitudeAt (w);
    if (hpfHz >= hpfShownFromHz)
        m *= frequencyHz / std::sqrt (frequencyHz * frequencyHz + hpfHz * hpfHz);
    return 20.0 * std::log10 (std::max (m, 1e-8));
}

EqCurveComponent::EqCurveComponent (juce::AudioProcessorValueTreeState& tree) : apvts (tree)
{
    setInterceptsMouseClicks (false, false);
}

EqCurveComponent::Response EqCurveComponent::currentResponse() const
{
    Response r;
    r.lowShelf = shelf (false, mfd::rawParameter (apvts, "zav-eq-lf-freq-hz", 300.0f), mfd::rawParameter (apvts, "zav-eq-lf-gain-db", 0.0f));
    r.bell = bell (mfd::rawParameter (apvts, "zav-eq-mid-freq-hz", 4000.0f), mfd::rawParameter (apvts, "zav-eq-mid-gain-db", 0.0f),
                   mfd::rawParameter (apvts, "zav-eq-mid-q", 1.2f));
    r.highShelf = shelf (true, mfd::rawParameter (apvts, "zav-eq-hf-freq-hz", 10000.0f), mfd::rawParameter (apvts, "zav-eq-hf-gain-db", 0.0f));
    r.hpfHz = mfd::rawParameter (apvts, "zav-eq-hpf-hz", 0.0f);
    return r;
}

void EqCurveComponent::refresh()
{
    const auto r = currentResponse();
    const std::array<double, 16> now { r.lowShelf.b0, r.lowShelf.b1, r.lowShelf.b2, r.lowShelf.a1, r.lowShelf.a2,
                                       r.bell.b0,     r.bell.b1,     r.bell.b2,     r.bell.a1,     r.bell.a2,
                                       r.highShelf.b0, r.highShelf.b1, r.highShelf.b2, r.highShelf.a1, r.highShelf.a2,
                                       r.hpfHz };
    if (refreshedOnce && now == refreshedWith)
        return;
    refreshedWith = now;
    refreshedOnce = true;
    repaint();
}

float EqCurveComponent::yForDb (double db, float height)
{
    if (! (db >= -rangeDb)) // also puts a non-finite value on the bottom edge
        return height;
    return (float) (1.0 - (std::min (db, rangeDb) + rangeDb) / (2.0 * rangeDb)) * height;
}

void EqCurveComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto response = currentResponse();

    g.setColour (curveColour.withAlpha (0.2f));
    for (const float fraction : { 0.1f, 0.5f, 0.9f }) // +12, 0 and -12 dB
    {
        const float y = fraction * h + 0.5f;
        g.drawLine (0.0f, y, w, y, 1.0f);
    }

    const int columns = getWidth();
    juce::Path curve;
    curve.preallocateSpace (3 * (columns + 2));
    for (int x = 0; x <= columns; ++x)
    {
        const double fraction = columns > 0 ? (double) x / columns : 0.0;
        const double frequency = lowestHz * std::pow (10.0, decadesShown * fraction);
        const float y = yForDb (response.magnitudeDb (frequency), h);
        if (x == 0)
            curve.startNewSubPath (0.0f, y);
        else
            curve.lineTo ((float) x, y);
    }

    g.setColour (curveColour);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
}
