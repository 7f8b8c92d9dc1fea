// Compares pictures pixel by pixel: two PNG files, or every PNG of one folder with the file of the
// same name in another. Prints per picture the largest and the mean channel difference, how many
// pixels differ by more than the antialiasing tolerance and where those lie.
//
//   orvane-picture-diff [--tolerance N] BEFORE AFTER      (files or folders; N defaults to 2)
//
// Exits with 1 when a picture differs beyond the tolerance or cannot be read.

#include "common/Environment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
struct Difference
{
    int maximum = 0;
    double mean = 0.0;
    int beyondTolerance = 0;
    juce::Rectangle<int> where;
};

Difference compare (const juce::Image& a, const juce::Image& b, int tolerance)
{
    Difference d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            int worst = 0;
            for (const auto channel : { std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                        std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) })
            {
                sum += channel;
                worst = juce::jmax (worst, channel);
            }
            d.maximum = juce::jmax (d.maximum, worst);
            if (worst > tolerance)
            {
                ++d.beyondTolerance;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                d.where = d.where.isEmpty() ? pixel : d.where.getUnion (pixel);
            }
        }
    d.mean = sum / (4.0 * juce::jmax (1, a.getWidth() * a.getHeight()));
    return d;
}

bool comparePair (const juce::File& before, const juce::File& after, int tolerance)
{
    const auto a = juce::ImageFileFormat::loadFrom (before);
    const auto b = juce::ImageFileFormat::loadFrom (after);
    const auto name = after.getFileName();
    if (a.isNull() || b.isNull())
    {
        std::printf ("%-28s cannot be read\n", name.toRawUTF8());
        return false;
    }
    if (a.getBounds() != b.getBounds())
    {
        std::printf ("%-28s sizes differ: %s and %s\n", name.toRawUTF8(), a.getBounds().toString().toRawUTF8(),
                     b.getBounds().toString().toRawUTF8());
        return false;
    }
    const auto d = compare (a, b, tolerance);
    std::printf ("%-28s max %3d  mean %.5f  pixels beyond %d: %d%s%s\n", name.toRawUTF8(), d.maximum, d.mean, tolerance,
                 d.beyondTolerance, d.beyondTolerance > 0 ? " in " : "",
                 d.beyondTolerance > 0 ? d.where.toString().toRawUTF8() : "");
    return d.beyondTolerance == 0;
}
} // namespace

int main (int argc, char** argv)
{
    orvane::tools::unsetEnvironmentVariable ("DISPLAY");
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    int tolerance = 2;
    if (args.size() >= 2 && args[0] == "--tolerance")
    {
        tolerance = args[1].getIntValue();
        args.removeRange (0, 2);
    }
    if (args.size() != 2)
    {
        std::fprintf (stderr, "usage: orvane-picture-diff [--tolerance N] BEFORE AFTER\n");
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto before = cwd.getChildFile (args[0]), after = cwd.getChildFile (args[1]);
    bool same = true;
    if (before.isDirectory())
    {
        for (const auto& f : before.findChildFiles (juce::File::findFiles, false, "*.png"))
            same = comparePair (f, after.getChildFile (f.getFileName()), tolerance) && same;
    }
    else
    {
        same = comparePair (before, after, tolerance);
    }
    return same ? 0 : 1;
}
