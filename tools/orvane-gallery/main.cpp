// Renders every console widget in its typical states to PNG sheets, at 100 % and 200 % device
// scale, so a reviewer can see them without a host:  orvane-gallery [output folder]
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"
#include "controls/BigTile.h"
#include "controls/CharacterCell.h"
#include "controls/CompReleaseCurveComponent.h"
#include "controls/CompressorScopeComponent.h"
#include "controls/DetectorCurveComponent.h"
#include "controls/EqCurveComponent.h"
#include "controls/LcdStepper.h"
#include "controls/LedLadder.h"
#include "controls/LevelBar.h"
#include "controls/MeterCell.h"
#include "controls/Mfd.h"
#include "controls/PageSoftKey.h"
#include "controls/RoutingSwitch.h"
#include "controls/SimpleButton.h"
#include "controls/ToggleKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int margin = 16;
constexpr int captionHeight = 18;

struct Entry
{
    juce::Component* component;
    juce::String caption;
};

// One sheet: the states side by side on the editor background, each with a caption under it.
class Sheet
{
public:
    explicit Sheet (juce::String sheetName, int wrapWidth = 1000) : name (std::move (sheetName)), wrap (wrapWidth) {}

    void add (juce::Component& c, const juce::String& caption) { entries.push_back ({ &c, caption }); }

    bool write (const juce::File& folder) const
    {
        bool ok = true;
        for (const int scale : { 1, 2 })
            ok = save (render (scale), folder.getChildFile (name + "@" + juce::String (scale) + "x.png")) && ok;
        return ok;
    }

private:
    std::vector<juce::Rectangle<int>> placements (juce::Rectangle<int>& total) const
    {
        std::vector<juce::Rectangle<int>> result;
        int x = margin, y = margin, rowHeight = 0, width = 0;
        for (const auto& e : entries)
        {
            const int w = e.component->getWidth(), h = e.component->getHeight() + captionHeight;
            if (x > margin && x + w + margin > wrap)
            {
                x = margin;
                y += rowHeight + margin;
                rowHeight = 0;
            }
            result.emplace_back (x, y, w, h);
            x += w + margin;
            rowHeight = std::max (rowHeight, h);
            width = std::max (width, x);
        }
        total = { 0, 0, width, y + rowHeight + margin };
        return result;
    }

    juce::Image render (int scale) const
    {
        juce::Rectangle<int> total;
        const auto places = placements (total);
        juce::Image image (juce::Image::ARGB, total.getWidth() * scale, total.getHeight() * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        g.fillAll (juce::Colour (0xff05070a));

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& e = entries[i];
            const auto place = places[i];
            {
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (place.getPosition());
                g.reduceClipRegion (e.component->getLocalBounds()); // as inside the console
                e.component->paintEntireComponent (g, false);
            }
            g.setColour (juce::Colour (0xff4f7f9e));
            g.setFont (mfd::monoFont (9.0f, false));
            g.drawText (e.caption, place.withTrimmedTop (e.component->getHeight() + 3).withWidth (std::max (place.getWidth(), 150)),
                        juce::Justification::topLeft, true);
        }
        return image;
    }

    static bool save (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    juce::String name;
    int wrap;
    std::vector<Entry> entries;
};

void set (OrvaneProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

std::unique_ptr<LcdStepper> box (OrvaneProcessor& p, const char* id, const char* caption, juce::uint32 colour,
                                 double scale, int decimals, int w = 118, int h = 112)
{
    auto b = std::make_unique<LcdStepper> (p.apvts, id, caption, juce::Colour (colour));
    b->displayScale = scale;
    b->decimals = decimals;
    b->setSize (w, h);
    return b;
}

void fixedSetA (LcdStepper& b)
{
    b.labelColour = juce::Colour (0xff4f7f9e);
    b.valueColour = juce::Colour (0xffeef6fb);
    b.frameColour = juce::Colour (0xff8fd8ff).withAlpha (0.22f);
    b.stepColour = juce::Colour (0xff8fd8ff);
}

bool valueBoxes (OrvaneProcessor& p, const juce::File& folder)
{
    set (p, "zav-comp-threshold-db", -24.5f);
    set (p, "zav-eq-lf-freq-hz", 300.0f);
    set (p, "zav-preamp-mix", 0.62f);
    set (p, "zav-rider-speed", 0.5f);

    auto thr = box (p, "zav-comp-threshold-db", "Thr", 0xffffb648, 1.0, 1);
    auto lf = box (p, "zav-eq-lf-freq-hz", "LF Hz", 0xff8fd8ff, 1.0, 1);
    auto ratio = box (p, "zav-comp-ratio", "Rat", 0xff8fd8ff, 1.0, 1);
    auto mix = box (p, "zav-preamp-mix", "Mix", 0xffff4fd8, 100.0, 1);
    auto q = box (p, "zav-eq-mid-q", "Q", 0xffff4fd8, 1.0, 2);
    auto mode = box (p, "zav-comp-architecture", "Mode", 0xffffb648, 1.0, 0);
    mode->choices = dynamic_cast<ChoiceParameter&> (*p.apvts.getParameter ("zav-comp-architecture")).choices;
    auto typing = box (p, "zav-preamp-mix", "Mix", 0xffff4fd8, 100.0, 1);
    auto speed = box (p, "zav-rider-speed", "Speed", 0xff8fd8ff, 100.0, 1, 150, 200);
    fixedSetA (*speed);
    auto weight = box (p, "zav-rider-weight-db", "Weight", 0xff8fd8ff, 1.0, 1, 150, 200);
    weight->setManagedState (true, false);
    auto targetManaged = box (p, "zav-rider-target-db", "", 0xff8fd8ff, 1.0, 1, 150, 78);
    targetManaged->wide = true;
    targetManaged->label = "Target " + mfd::middleDot() + " Mgd";
    targetManaged->setManagedState (true, true);
    auto targetSelected = box (p, "zav-rider-target-db", "", 0xff8fd8ff, 1.0, 1, 150, 78);
    targetSelected->wide = true;
    targetSelected->label = "Target " + mfd::middleDot() + " Sel";
    targetSelected->setManagedState (false, true);
    auto narrow = box (p, "zav-rider-target-db", "", 0xff8fd8ff, 1.0, 1, 56, 60);
    narrow->wide = true;

    // The typed-entry field is laid over the value area painted last.
    {
        juce::Image scratch (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (scratch);
        typing->paintEntireComponent (g, false);
    }
    typing->beginTypedEntry();
    typing->typedEditor->setText ("1,5");

    Sheet sheet ("lcd-stepper");
    sheet.add (*thr, "gain, bipolar");
    sheet.add (*lf, "frequency");
    sheet.add (*ratio, "ratio");
    sheet.add (*mix, "percent");
    sheet.add (*q, "two decimals");
    sheet.add (*mode, "choice");
    sheet.add (*typing, "typing 1,5");
    sheet.add (*speed, "rider, fixed set A");
    sheet.add (*weight, "managed");
    sheet.add (*targetManaged, "wide, managed");
    sheet.add (*targetSelected, "wide, selected");
    sheet.add (*narrow, "wide, 40 px area");
    const bool ok = sheet.write (folder);
    typing->finishTypedEntry (false);
    return ok;
}

bool keys (OrvaneProcessor& p, const juce::File& folder)
{
    set (p, "zav-phaseguard-enabled", 1.0f);
    set (p, "zav-bypass", 0.0f);
    set (p, "zav-det-ms-mode", 1.0f);
    set (p, "zav-eq-post-comp", 1.0f);
    set (p, "zav-preamp-post-comp", 0.0f);

    ToggleKey pg (p.apvts, "zav-phaseguard-enabled", "Phase Guard 2");
    ToggleKey bypass (p.apvts, "zav-bypass", "Bypass");
    ToggleKey flashing (p.apvts, "zav-phaseguard-enabled", "Phase Guard 2");
    flashing.flashing = true;
    ToggleKey ms (p.apvts, "zav-det-ms-mode", "M/S");
    ms.useStateText = true;
    ms.offText = "L/R";
    ms.onText = "M/S";
    ToggleKey expander (p.apvts, "zav-comp-expander", "Expander");
    for (auto* k : { &pg, &bypass, &flashing, &ms })
        k->setSize (150, 24);
    expander.setSize (616, 32);

    SimpleButton peak ("PEAK", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e));
    peak.active = true;
    SimpleButton rms ("RMS", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e));
    SimpleButton report ("REPORT", juce::Colour (0xff8fd8ff).withAlpha (0.3f), juce::Colour (0xff4f7f9e));
    report.filled = true;
    SimpleButton magenta ("POST COMP", juce::Colour (0xff8fd8ff), juce::Colour (0xff8fd8ff));
    magenta.activeColour = juce::Colour (0xffff4fd8);
    magenta.active = true;
    for (auto* b : { &peak, &rms, &report, &magenta })
        b->setSize (148, 22);

    PageSoftKey classic ("Classic");
    classic.active = true;
    PageSoftKey pre ("Pre");
    PageSoftKey comp ("Cmp" + mfd::middleDot() + "Radi-Dizodi I");
    for (auto* k : { &classic, &pre, &comp })
        k->setSize (68, 34);

    RoutingSwitch preamp (p.apvts, "zav-preamp-post-comp", "Preamp");
    RoutingSwitch eq (p.apvts, "zav-eq-post-comp", "EQ");
    preamp.setSize (616, 104);
    eq.setSize (616, 104);

    Sheet sheet ("keys-and-switches", 700);
    sheet.add (pg, "toggle on");
    sheet.add (bypass, "toggle off");
    sheet.add (flashing, "toggle, just clicked");
    sheet.add (ms, "state text");
    sheet.add (expander, "module key, off");
    sheet.add (peak, "button, lit");
    sheet.add (rms, "button");
    sheet.add (report, "button, filled");
    sheet.add (magenta, "button, lit magenta");
    sheet.add (classic, "soft key, active");
    sheet.add (pre, "soft key");
    sheet.add (comp, "soft key, long caption");
    sheet.add (preamp, "routing, pre (off)");
    sheet.add (eq, "routing, post (on)");
    return sheet.write (folder);
}

bool meters (const juce::File& folder)
{
    std::vector<std::unique_ptr<CharacterCell>> cells;
    for (const auto& [name, v] : { std::pair<const char*, double> { "Motion", 0.30 }, { "Tube", 0.62 }, { "Iron", 0.85 } })
    {
        auto c = std::make_unique<CharacterCell>();
        c->label = name;
        c->setSize (199, 300);
        c->showValue (v);
        cells.push_back (std::move (c));
    }

    LedLadder horizontal;
    horizontal.setSize (200, 10);
    horizontal.litCount = 9;
    LedLadder vertical;
    vertical.vertical = true;
    vertical.segmentCount = 28;
    vertical.hotStart = 22;
    vertical.peakIndex = 26;
    vertical.litCount = 28;
    vertical.customColours = true;
    vertical.hotColour = juce::Colour (0xffff4fd8);
    vertical.peakColour = juce::Colour (0xffeef6fb);
    vertical.setSize (14, 200);
    LedLadder builtIn;
    builtIn.vertical = true;
    builtIn.segmentCount = 20;
    builtIn.hotStart = 10;
    builtIn.peakIndex = 16;
    builtIn.litCount = 18;
    builtIn.setSize (14, 200);

    const auto minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    auto large = [] (MeterCell& m, const char* label, juce::String text, juce::uint32 colour, int lit, int hot,
                     int peak, bool custom, bool reversed)
    {
        m.label = label;
        m.valueText = std::move (text);
        m.valueColour = juce::Colour (colour);
        m.large = true;
        m.framed = false;
        m.ladder.vertical = true;
        m.ladder.segmentCount = 28;
        m.ladder.litCount = lit;
        m.ladder.hotStart = hot;
        m.ladder.peakIndex = peak;
        m.ladder.reversed = reversed;
        if (custom)
        {
            m.ladder.customColours = true;
            m.ladder.hotColour = juce::Colour (0xffff4fd8);
            m.ladder.peakColour = juce::Colour (0xffeef6fb);
        }
        m.setSize (122, 300);
    };
    MeterCell in, outL, gr, corr, small;
    large (in, "In", minus + "12.3", 0xff8fd8ff, 19, 22, -1, false, false);
    large (outL, "Out L", minus + "0.4", 0xff8fd8ff, 28, 22, 26, true, false);
    large (gr, "GR", minus + "8.1", 0xffff4fd8, 9, 10, 20, true, true);
    large (corr, "Corr", "+0.87", 0xff8fd8ff, 26, 25, -1, false, false);
    small.label = "Out";
    small.valueText = minus + "3.2";
    small.ladder.litCount = 8;
    small.setSize (140, 60);

    LevelBar total, stage1, stage2;
    total.label = "Total GR";
    total.valueText = minus + "2.5 dB";
    total.level = 0.5f;
    stage1.label = "Stage 1 Load";
    stage1.valueText = "100%";
    stage1.level = 1.0f;
    stage2.label = "Stage 2 Load";
    stage2.valueText = "20%";
    stage2.level = 0.2f;
    total.setSize (616, 29);
    stage1.setSize (304, 26);
    stage2.setSize (304, 26);

    BigTile ride, ceiling, peakGr;
    ride.title = "RIDE";
    ride.value = "+1.5";
    ride.accentColour = juce::Colour (0xff8fd8ff).withAlpha (0.4f);
    ceiling.title = "CEILING";
    ceiling.value = minus + "0.95";
    ceiling.accentColour = juce::Colour (0xffe05ce8);
    ceiling.valueColour = juce::Colour (0xffff4fd8);
    ceiling.glow = true;
    peakGr.title = "PK GR";
    peakGr.value = minus + "6.2";
    peakGr.accentColour = juce::Colour (0xffffb648).withAlpha (0.4f);
    peakGr.valueColour = juce::Colour (0xffffb648);
    ride.setSize (198, 120);
    peakGr.setSize (198, 120);
    ceiling.setSize (303, 240);

    Sheet sheet ("meters", 1100);
    for (auto& c : cells)
        sheet.add (*c, c->label + " cell");
    sheet.add (vertical, "28, custom");
    sheet.add (builtIn, "20, built-in");
    sheet.add (horizontal, "horizontal, 9 of 10");
    sheet.add (in, "In");
    sheet.add (outL, "Out L, peak");
    sheet.add (gr, "GR, reversed");
    sheet.add (corr, "Corr");
    sheet.add (small, "small, framed");
    sheet.add (total, "level bar");
    sheet.add (stage1, "full");
    sheet.add (stage2, "20 %");
    sheet.add (ride, "tile");
    sheet.add (peakGr, "tile, amber");
    sheet.add (ceiling, "tile with glow");
    return sheet.write (folder);
}

bool curves (OrvaneProcessor& p, const juce::File& folder)
{
    bool ok = true;

    {
        EqCurveComponent flat (p.apvts);
        flat.setSize (616, 300);
        Sheet sheet ("eq-curve-flat");
        sheet.add (flat, "all gains 0, high-pass off");
        ok = sheet.write (folder) && ok;

        set (p, "zav-eq-hpf-hz", 60.0f);
        set (p, "zav-eq-lf-gain-db", 4.0f);
        set (p, "zav-eq-mid-gain-db", -5.0f);
        set (p, "zav-eq-mid-q", 2.0f);
        set (p, "zav-eq-hf-gain-db", 3.5f);
        EqCurveComponent shaped (p.apvts);
        shaped.setSize (616, 300);
        Sheet shapedSheet ("eq-curve");
        shapedSheet.add (shaped, "HPF 60, LF +4, Pres -5 Q 2, Treb +3.5");
        ok = shapedSheet.write (folder) && ok;
    }

    {
        CompressorScopeComponent scope (p);
        scope.setSize (616, 300);
        // The captions read the meters as of the last entry written.
        p.meterOutputDb.store (-6.4f);
        p.meterCompGainDb.store (-3.2f);
        for (int i = 0; i < 360; ++i)
        {
            const double t = i / 60.0;
            const double level = -14.0 + 9.0 * std::sin (t * 5.1) * std::sin (t * 1.3) - (i % 45 < 4 ? 0.0 : 6.0);
            const double reduction = std::min (0.0, -(level + 14.0) * 0.9);
            scope.push (level, reduction);
        }
        Sheet sheet ("compressor-scope");
        sheet.add (scope, "six seconds of input with gain reduction tint");
        ok = sheet.write (folder) && ok;
    }

    {
        set (p, "zav-comp-threshold-db", -24.0f);
        set (p, "zav-comp-ratio", 3.0f);
        set (p, "zav-comp-soft-knee-db", 8.0f);
        DetectorCurveComponent detector (p.apvts);
        detector.setSize (616, 300);
        for (int i = 0; i < 96; ++i)
            detector.push (-(float) (6.0 + 5.0 * std::sin (i * 0.21)), -12.0f);
        for (int i = 0; i < 20; ++i) // let the live point settle
        {
            juce::Image scratch (juce::Image::ARGB, 616, 300, true);
            juce::Graphics g (scratch);
            detector.paint (g);
        }
        Sheet sheet ("detector-curve");
        sheet.add (detector, "threshold -24, ratio 3, knee 8, live point and GR history");
        ok = sheet.write (folder) && ok;
    }

    {
        set (p, "zav-comp-architecture", 1.0f);
        set (p, "zav-comp-motion", 0.62f);
        p.meterCompCrest.store (0.35f);
        p.meterCompProgramMemory.store (0.2f);
        p.meterCompGrMemory.store (0.1f);
        CompReleaseCurveComponent release (p);
        release.setSize (616, 300);
        Sheet sheet ("release-curve");
        sheet.add (release, "Radi-Dizodi I, crest 0.35");
        ok = sheet.write (folder) && ok;

        CompReleaseCurveComponent clean (p);
        clean.setSize (616, 300);
        set (p, "zav-comp-architecture", 0.0f);
        Sheet cleanSheet ("release-curve-clean");
        cleanSheet.add (clean, "Clean: no release curve");
        ok = cleanSheet.write (folder) && ok;
    }
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs/gallery");
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    bool ok = true;
    {
        OrvaneProcessor processor;
        ok = valueBoxes (processor, folder) && ok;
        ok = keys (processor, folder) && ok;
        ok = meters (folder) && ok;
        ok = curves (processor, folder) && ok;
    }

    std::cout << (ok ? "wrote" : "FAILED writing") << " the gallery to " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
