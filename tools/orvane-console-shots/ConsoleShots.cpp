// Renders the console at its logical 1000 x 1000 size on every page and sub-page, fed with live
// meters from a processor running music-like audio, to PNG files.
//
//   orvane-console-shots [output-folder]      (default: docs/console)

#include "PluginProcessor.h"
#include "common/Environment.h"
#include "panel/MfdChannelPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 800; // one 60 Hz frame at 48 kHz

// A short groove: kick, snare noise, bass line, a wide pad and hats, loud enough to make the
// dynamics work. Deterministic so the pictures only change when the console does.
class MusicSource
{
public:
    void render (juce::AudioBuffer<float>& buffer)
    {
        auto* l = buffer.getWritePointer (0);
        auto* r = buffer.getWritePointer (1);
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        {
            const double t = (double)n / sampleRate;
            const double beat = std::fmod (t, 0.5); // 120 bpm
            const double bar = std::fmod (t, 2.0);
            const double kick =
                std::sin (2 * juce::MathConstants<double>::pi * (45.0 + 90.0 * std::exp (-beat * 30.0)) * beat) *
                std::exp (-beat * 9.0);
            const double snarePhase = std::fmod (t + 0.25, 0.5);
            const double snare =
                (std::fmod (t + 0.25, 1.0) < 0.5 ? 1.0 : 0.0) * noise() * std::exp (-snarePhase * 18.0);
            const double hatPhase = std::fmod (t, 0.125);
            const double hat = noise() * std::exp (-hatPhase * 60.0) * 0.25;
            static const double bassNotes[] = { 55.0, 55.0, 65.41, 49.0 };
            const double bassHz = bassNotes[(int)(t / 0.5) % 4];
            const double bass = std::tanh (2.0 * std::sin (2 * juce::MathConstants<double>::pi * bassHz * t)) * 0.35;
            double padL = 0, padR = 0;
            static const double chord[] = { 220.0, 277.18, 329.63, 415.3 };
            for (auto f : chord)
            {
                padL += std::sin (2 * juce::MathConstants<double>::pi * f * 0.997 * t);
                padR += std::sin (2 * juce::MathConstants<double>::pi * f * 1.003 * t + 0.7);
            }
            const double swell = 0.6 + 0.4 * std::sin (2 * juce::MathConstants<double>::pi * bar / 2.0);
            const double mono = 0.75 * kick + 0.35 * snare + bass;
            l[i] = (float)(0.9 * (mono + 0.06 * swell * padL + hat * 0.8));
            r[i] = (float)(0.9 * (mono + 0.06 * swell * padR - hat * 0.6));
        }
    }

private:
    double noise()
    {
        seed = seed * 1664525u + 1013904223u;
        return ((double)(seed >> 8) / (double)(1u << 24)) * 2.0 - 1.0;
    }

    std::int64_t n = 0;
    std::uint32_t seed = 12345u;
};

void setParam (OrvaneProcessor& p, const char* id, float value)
{
    if (auto* param = p.apvts.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

struct Rig
{
    Rig()
    {
        processor.prepareToPlay (sampleRate, blockSize);
        // A working mastering setting, so every page has something to show.
        setParam (processor, "zav-preamp-enabled", 1.0f);
        setParam (processor, "zav-preamp-drive-db", 3.0f);
        setParam (processor, "zav-preamp-mix", 0.4f);
        setParam (processor, "zav-eq-enabled", 1.0f);
        setParam (processor, "zav-eq-hpf-hz", 30.0f);
        setParam (processor, "zav-eq-lf-gain-db", 2.5f);
        setParam (processor, "zav-eq-mid-gain-db", -1.5f);
        setParam (processor, "zav-eq-hf-gain-db", 3.0f);
        setParam (processor, "zav-comp-threshold-db", -24.0f);
        setParam (processor, "zav-comp-ratio", 3.0f);
        setParam (processor, "zav-lim-input-db", 2.0f);
        panel.setSize (1000, 1000);
    }

    // Runs the audio and the 60 Hz console tick side by side.
    void run (double seconds)
    {
        const int frames = (int)std::round (seconds * 60.0);
        for (int f = 0; f < frames; ++f)
        {
            source.render (buffer);
            processor.processBlock (buffer, midi);
            panel.tick();

            // The detector's live point eases once per paint; a window would paint every tick.
            if (panel.detectorCurve.isVisible())
            {
                juce::Graphics g (scratch);
                panel.detectorCurve.paintEntireComponent (g, false);
            }
        }
    }

    void shoot (const juce::File& folder, const juce::String& name)
    {
        run (1.5);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream (image, out))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            std::exit (1);
        }
        std::cout << file.getFullPathName() << "\n";
    }

    OrvaneProcessor processor;
    MfdChannelPanel panel{ processor };
    MusicSource source;
    juce::AudioBuffer<float> buffer{ 2, blockSize };
    juce::MidiBuffer midi;
    juce::Image scratch{ juce::Image::ARGB, 1000, 1000, true };
};
} // namespace

int main (int argc, char** argv)
{
    // Software painting needs no screen; without one the pictures do not depend on a display.
    orvane::tools::unsetEnvironmentVariable ("DISPLAY");
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File folder =
        juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs/console");
    folder.createDirectory();

    Rig rig;
    rig.run (7.0); // fill the six-second scope history

    const char* names[] = { "rider", "preamp", "eq", "comp", "limiter", "meter" };
    for (int page = 0; page < 6; ++page)
    {
        rig.panel.setPage (static_cast<MfdChannelPanel::Page> (page));
        for (int sub = 0; sub < rig.panel.subPageCount(); ++sub)
        {
            if (sub > 0)
                rig.panel.changeSubPage (1);
            juce::String name (names[page]);
            if (rig.panel.subPageCount() > 1)
                name << "-" << (sub + 1);
            rig.shoot (folder, name);

            if (page == MfdChannelPanel::Comp && sub == 0)
            {
                rig.panel.showDetectorCurve = 1;
                rig.panel.showPageContent();
                rig.shoot (folder, name + "-curve");
                rig.panel.showDetectorCurve = 0;
                rig.panel.showPageContent();
            }
        }
    }
    return 0;
}
