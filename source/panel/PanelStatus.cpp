#include "panel/MfdChannelPanel.h"

#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"
#include "controls/Mfd.h"

#include <cmath>

namespace
{
constexpr int cellSegments = 28;
constexpr double tickSeconds = 1.0 / 60.0;
constexpr double memoHoldAfterChange = 4.0;

struct Memo
{
    const char* text; // UTF-8
    juce::uint32 lamp;
    juce::uint32 textColour;
    int priority;
};

const Memo outputHot{ "OUTPUT HOT \xc2\xb7 CHECK CEILING", 0xffff4d4d, 0xffff4d4d, 5 };
const Memo heavyGr{ "HEAVY GR \xc2\xb7 REVIEW THRESHOLD", 0xffffb648, 0xffffb648, 4 };
const Memo bypassed{ "BYPASS ENGAGED \xc2\xb7 NOT PROCESSING", 0xffffb648, 0xffffb648, 3 };
const Memo msWithoutGuard{ "M/S ACTIVE \xc2\xb7 PHASE GUARD OFF", 0xffffb648, 0xffffb648, 2 };
const Memo lowCorrelation{ "LOW CORRELATION \xc2\xb7 MONO RISK", 0xffffb648, 0xffffb648, 1 };
const Memo normal{ "NORMAL", 0xff3bf58e, 0xff4f7f9e, 0 };

// Lit segments for a 0..1 fraction: halves to even, nothing for negative or non-finite input.
int litCountFor (double fraction, int segmentCount)
{
    if (!(fraction >= 0.0))
        return 0;
    const auto lit = (int)mfd::roundHalfEven (juce::jmin (fraction, 1.0) * cellSegments);
    return juce::jlimit (0, juce::jmin (cellSegments, segmentCount), lit);
}

void setLadder (MeterCell& cell, double fraction, int hotStart, int peakIndex)
{
    auto& ladder = cell.ladder;
    const int lit = litCountFor (fraction, ladder.segmentCount);
    if (ladder.hotStart != hotStart || ladder.peakIndex != peakIndex)
    {
        ladder.litCount = lit;
        ladder.hotStart = hotStart;
        ladder.peakIndex = peakIndex;
        ladder.repaint();
    }
    else if (ladder.litCount != lit)
    {
        // Only the segments between the old and the new level change colour.
        ladder.repaint (ladder.segmentArea (juce::jmin (ladder.litCount, lit), juce::jmax (ladder.litCount, lit)));
        ladder.litCount = lit;
    }
}

// Writes only on change, and repaints only where the text is drawn: a repaint of an unchanged
// readout, or of the frame and ladder around it, would cost a frame's worth of drawing.
void setText (juce::String& field, const juce::String& text, juce::Component& owner, juce::Rectangle<int> area)
{
    if (field != text)
    {
        field = text;
        owner.repaint (area);
    }
}

void setTileText (BigTile& tile, const juce::String& text) { setText (tile.value, text, tile, tile.valueArea()); }

void setCellText (MeterCell& cell, const juce::String& text)
{
    setText (cell.valueText, text, cell, cell.valueArea().getSmallestIntegerContainer());
}

void setBar (LevelBar& bar, double level, const juce::String& text)
{
    const auto clamped = (float)juce::jlimit (0.0, 1.0, level);
    if (bar.level != clamped || bar.valueText != text)
    {
        bar.level = clamped;
        bar.valueText = text;
        bar.repaint();
    }
}

juce::String signedTwoDecimals (double v)
{
    const auto sign = v >= 0.0 ? juce::String ("+") : juce::String::charToString ((juce::juce_wchar)0x2212);
    return sign + mfd::plainFixed (std::abs (v), 2);
}

// What the five meter cells are in each family of modes: levels (PEAK, RMS, VU) or loudness (LUFS).
struct MeterCellStyle
{
    const char* label;
    juce::uint32 valueColour;
    bool consoleZones, reversed;
};

const MeterCellStyle levelCellStyles[] = { { "In", 0xff8fd8ff, false, false },
                                           { "Out L", 0xff8fd8ff, true, false },
                                           { "Out R", 0xff8fd8ff, true, false },
                                           { "GR", 0xffff4fd8, true, true },
                                           { "Corr", 0xff8fd8ff, false, false } };
const MeterCellStyle loudnessCellStyles[] = { { "Momentary", 0xff8fd8ff, true, false },
                                              { "Short-term", 0xff8fd8ff, true, false },
                                              { "Integrated", 0xff8fd8ff, true, false },
                                              { "LRA", 0xff8fd8ff, true, false },
                                              { "TP Max", 0xff8fd8ff, true, false } };

// Above this the true-peak maximum reads amber: the usual delivery limit for lossy codecs.
constexpr double truePeakWarningDb = -1.0;

// "−inf" where there is no loudness (silence); the blank where a gated value does not exist yet.
juce::String loudnessText (double value, bool blankWhenNone, bool signedValue)
{
    if (std::isfinite (value))
        return signedValue ? mfd::fmt (value, 1) : mfd::fmtUnsigned (value, 1);
    const auto minus = juce::String::charToString ((juce::juce_wchar)0x2212);
    return blankWhenNone ? minus + minus + "." + minus : minus + "inf";
}
} // namespace

void MfdChannelPanel::styleMeterCells()
{
    const auto* styles = meterMode == LufsMode ? loudnessCellStyles : levelCellStyles;
    MeterCell* cells[] = { &inCell, &outLeftCell, &outRightCell, &grCell, &corrCell };
    for (int i = 0; i < 5; ++i)
    {
        auto& cell = *cells[i];
        const auto& style = styles[i];
        cell.label = style.label;
        cell.valueColour = juce::Colour (style.valueColour);
        cell.ladder.customColours = style.consoleZones;
        cell.ladder.normalColour = juce::Colour (0xff8fd8ff);
        cell.ladder.hotColour = juce::Colour (0xffff4fd8);
        cell.ladder.peakColour = juce::Colour (0xffeef6fb);
        cell.ladder.reversed = style.reversed;
        cell.valueText.clear(); // the next tick writes the new family's readings
        cell.repaint();
    }
}

void MfdChannelPanel::showLoudness()
{
    const double momentary = processor.meterMomentaryLufs.load();
    const double shortTerm = processor.meterShortTermLufs.load();
    const double integrated = processor.meterIntegratedLufs.load();
    const double range = processor.meterLoudnessRangeLu.load();
    const double truePeak = processor.meterTruePeakMaxDb.load();

    setCellText (inCell, loudnessText (momentary, false, true));
    setCellText (outLeftCell, loudnessText (shortTerm, false, true));
    setCellText (outRightCell, loudnessText (integrated, true, true));
    setCellText (grCell, loudnessText (range, true, false));
    setCellText (corrCell, loudnessText (truePeak, false, true));

    const auto peakColour = juce::Colour (truePeak > truePeakWarningDb ? 0xffffb648 : 0xff8fd8ff);
    if (corrCell.valueColour != peakColour)
    {
        corrCell.valueColour = peakColour;
        corrCell.repaint (corrCell.valueArea().getSmallestIntegerContainer());
    }

    // Loudness ladders span -40..0 LUFS like the level ladders, the range ladder 0..20 LU.
    setLadder (inCell, (momentary + 40.0) / 40.0, 22, 26);
    setLadder (outLeftCell, (shortTerm + 40.0) / 40.0, 22, 26);
    setLadder (outRightCell, (integrated + 40.0) / 40.0, 22, 26);
    setLadder (grCell, range / 20.0, cellSegments, -1);
    setLadder (corrCell, (truePeak + 40.0) / 40.0, 22, 26);
}

bool MfdChannelPanel::parameterOn (const juce::String& paramId) const
{
    return switchIsOn (apvts.getParameter (paramId));
}

void MfdChannelPanel::tick()
{
    const double riderGain = processor.meterRiderGainDb.load();
    const double compGain = processor.meterCompGainDb.load();
    const double limiterGain = processor.meterLimiterGainDb.load();
    const double output = processor.meterOutputDb.load();
    const double outputLeft = processor.meterOutputLeftDb.load();
    const double outputRight = processor.meterOutputRightDb.load();
    const double input = processor.meterInputDb.load();
    const double correlation = processor.meterCorrelation.load();
    const double totalGr = compGain + limiterGain;

    auto raw = [this] (const char* id) -> double
    {
        auto* v = apvts.getRawParameterValue (id);
        return v != nullptr ? (double)v->load() : 0.0;
    };

    setTileText (rideTile, mfd::fmt (riderGain, 1));
    setTileText (outTile, mfd::fmt (output, 1));
    setTileText (peakGrTile, mfd::fmt (juce::jmin (totalGr, 0.0), 1));
    setTileText (inputTile, mfd::fmt (raw ("zav-lim-input-db"), 1));
    setTileText (ceilingTile, mfd::fmt (raw ("zav-lim-ceiling-db"), 2));

    const double k = meterMode == 1 ? 0.105 : meterMode == 2 ? 0.054 : 1.0;
    smoothedInDb += (input - smoothedInDb) * k;
    smoothedOutLeftDb += (outputLeft - smoothedOutLeftDb) * k;
    smoothedOutRightDb += (outputRight - smoothedOutRightDb) * k;
    // A non-finite reading would otherwise stick in the followers for the rest of the session.
    for (auto* s : { &smoothedInDb, &smoothedOutLeftDb, &smoothedOutRightDb })
        if (!std::isfinite (*s))
            *s = -90.0;

    const bool peak = meterMode == 0;
    const double shownIn = peak ? input : smoothedInDb;
    const double shownLeft = peak ? outputLeft : smoothedOutLeftDb;
    const double shownRight = peak ? outputRight : smoothedOutRightDb;

    if (meterMode == LufsMode)
        showLoudness();
    else
    {
        setCellText (inCell, mfd::fmt (shownIn, 1));
        setCellText (outLeftCell, mfd::fmt (shownLeft, 1));
        setCellText (outRightCell, mfd::fmt (shownRight, 1));
        setCellText (grCell, mfd::fmt (totalGr, 1));
        setCellText (corrCell, signedTwoDecimals (correlation));

        // Level ladders span -40..0 dB, the gain-reduction ladder 0..24 dB.
        setLadder (inCell, (shownIn + 40.0) / 40.0, 22, -1);
        setLadder (outLeftCell, (shownLeft + 40.0) / 40.0, 22, 26);
        setLadder (outRightCell, (shownRight + 40.0) / 40.0, 22, 26);
        setLadder (grCell, std::abs (totalGr) / 24.0, 10, 20);
        setLadder (corrCell, (correlation + 1.0) * 0.5, 25, -1);
    }

    // The stage loads rest at 40 % and 20 % so the bars read as armed even without limiting.
    const double l = std::abs (limiterGain);
    const double a = 40.0 + 8.0 * l;
    const double b = 20.0 + 4.0 * l;
    setBar (stage1Bar, juce::jmin (a, 100.0) / 100.0, mfd::fmt (std::round (juce::jmin (a, 100.0)), 0) + "%");
    setBar (stage2Bar, juce::jmin (b, 100.0) / 100.0, mfd::fmt (std::round (juce::jmin (b, 100.0)), 0) + "%");
    setBar (totalGrBar, juce::jmin ((a + b) / 2.0, 100.0) / 100.0, mfd::fmt (limiterGain, 1) + " dB");

    correlationValue = correlation;

    updateMemo (totalGr, correlation, output);
    updateFma();
    updateCompLabel();
    tickAssistantKeys();

    for (auto [cell, id] : { std::pair<CharacterCell*, const char*>{ &motionCell, "zav-comp-motion" },
                             { &tubeCell, "zav-comp-tube-dna" },
                             { &ironCell, "zav-comp-iron" } })
    {
        const double v = juce::jlimit (0.0, 1.0, raw (id));
        if (cell->value != v || cell->ladder.litCount != (int)mfd::roundHalfEven (v * CharacterCell::segments))
            cell->showValue (v);
    }

    // Each display repaints itself only when the new readings change its picture.
    compScope.push (processor.meterInputDb.load(), processor.meterCompGainDb.load());
    detectorCurve.push (processor.meterCompGainDb.load(), processor.meterInputDb.load());

    preampRouting.refreshActiveFlags();
    eqRouting.refreshActiveFlags();

    if (page == Eq)
        eqCurve.refresh();
    if (page == Comp && subPage == 1)
        releaseCurve.refresh();

    repaintChangedStrips();
    repaintAutomatedControls();
}

// Boxes and keys draw their parameter's value when painted, and the header shows the first box's
// value; host automation moves a value without telling them, so the tick repaints what moved.
void MfdChannelPanel::repaintAutomatedControls()
{
    size_t n = 0;
    const auto follow = [this, &n] (juce::Component& c, const juce::RangedAudioParameter* p)
    {
        const float v = p != nullptr ? p->getValue() : 0.0f;
        auto& seen = lastShown.controls;
        if (n == seen.size())
            seen.push_back ({ &c, v });
        else if (seen[n].first != &c)
            seen[n] = { &c, v }; // a new row is painted whole when it is laid out
        else if (seen[n].second != v)
        {
            seen[n].second = v;
            c.repaint();
        }
        ++n;
    };

    for (auto* box : { &speedBox, &weightBox, &rangeBox, &outputBox, &targetBox })
        follow (*box, box->parameter);
    for (auto* key : { &phaseGuardKey, &bypassKey, &msKey, &adaptiveKey })
        follow (*key, key->parameter);
    for (auto& box : lcdRow)
        follow (*box, box->parameter);
    for (auto& key : extraToggles)
        follow (*key, key->parameter);
    lastShown.controls.resize (n);

    if (const auto title = pageTitle(); lastShown.title != title)
    {
        lastShown.title = title;
        repaint (headerArea.getSmallestIntegerContainer());
    }
}

int MfdChannelPanel::riderLamps() const
{
    return (parameterOn ("zav-phaseguard-enabled") ? 1 : 0) | (parameterOn ("zav-rider-adaptive") ? 2 : 0)
           | (parameterOn ("zav-det-ms-linked") ? 4 : 0) | (parameterOn ("zav-bypass") ? 8 : 0);
}

juce::String MfdChannelPanel::compSubtitle() const
{
    auto* threshold = apvts.getRawParameterValue ("zav-comp-threshold-db");
    return "Thresh " + mfd::fmt (threshold != nullptr ? threshold->load() : 0.0f, 1) + " dB . GR "
           + mfd::fmt (processor.meterCompGainDb.load(), 1);
}

int MfdChannelPanel::correlationStatus() const
{
    if (!parameterOn ("zav-phaseguard-enabled"))
        return 0;
    return correlationValue < 0.2 ? 1 : 2;
}

// The memo line, the annunciator and the correlation strip are repainted when what they show
// changes. The rider lamps and the compressor's live GR subtitle lie in the central frame, which
// nothing else repaints while the page stays: without this they would keep showing the state of
// the last page change.
void MfdChannelPanel::repaintChangedStrips()
{
    if (lastShown.fma != fmaText)
    {
        lastShown.fma = fmaText;
        repaint (topBarArea.toNearestInt());
    }

    if (lastShown.memo != memoText || lastShown.memoLamp != memoLampColour.getARGB()
        || lastShown.memoText != memoTextColour.getARGB())
    {
        lastShown.memo = memoText;
        lastShown.memoLamp = memoLampColour.getARGB();
        lastShown.memoText = memoTextColour.getARGB();
        repaint (memoArea.toNearestInt());
    }

    const auto strip = correlationLayout();
    if (const auto text = correlationText(); lastShown.correlation != text)
    {
        lastShown.correlation = text;
        // One line of 32-point type, centred in the space between the scale ends.
        repaint (strip.value.withSizeKeepingCentre (strip.value.getWidth(), 40.0f).getSmallestIntegerContainer());
    }
    if (const int status = correlationStatus(); lastShown.correlationStatus != status)
    {
        lastShown.correlationStatus = status;
        repaint (strip.status.getSmallestIntegerContainer());
    }

    if (const int lamps = riderLamps(); lastShown.riderLamps != lamps)
    {
        lastShown.riderLamps = lamps;
        if (page == Rider)
            repaint (riderStripArea.getSmallestIntegerContainer());
    }

    if (page == Comp && subPage == 0)
    {
        if (const auto text = compSubtitle(); lastShown.compSubtitle != text)
        {
            lastShown.compSubtitle = text;
            repaint (subtitleArea.getSmallestIntegerContainer());
        }
    }
}

void MfdChannelPanel::updateMemo (double totalGrDb, double correlation, double outputDb)
{
    const Memo* candidate = &normal;
    if (outputDb > 0.0)
        candidate = &outputHot;
    else if (std::abs (totalGrDb) > 6.0)
        candidate = &heavyGr;
    else if (parameterOn ("zav-bypass"))
        candidate = &bypassed;
    else if (parameterOn ("zav-det-ms-mode") && !parameterOn ("zav-phaseguard-enabled"))
        candidate = &msWithoutGuard;
    else if (correlation < 0.2)
        candidate = &lowCorrelation;

    memoHoldSeconds = juce::jmax (memoHoldSeconds - tickSeconds, 0.0);

    // A more urgent memo shows at once; anything else waits until the current one has had its time.
    const auto text = juce::String::fromUTF8 (candidate->text);
    if (text != memoText && (candidate->priority > memoPriority || memoHoldSeconds == 0.0))
    {
        memoText = text;
        memoLampColour = juce::Colour (candidate->lamp);
        memoTextColour = juce::Colour (candidate->textColour);
        memoPriority = candidate->priority;
        memoHoldSeconds = memoHoldAfterChange;
    }
}

juce::String MfdChannelPanel::memoSectionHint() const
{
    if (memoText.containsIgnoreCase ("OUTPUT HOT"))
        return "LIMITER";
    if (memoText.containsIgnoreCase ("HEAVY GR"))
        return "CMP - VARI";
    if (memoText.containsIgnoreCase ("BYPASS"))
        return "CONTROLS";
    if (memoText.containsIgnoreCase ("M/S ACTIVE") || memoText.containsIgnoreCase ("LOW CORRELATION"))
        return "PHASE GUARD 2";
    return "CONTROLS";
}

void MfdChannelPanel::updateFma()
{
    juce::String text;
    auto append = [&text] (const char* word)
    {
        if (text.isNotEmpty())
            text << "  |  ";
        text << word;
    };

    if (parameterOn ("zav-phaseguard-enabled"))
        append ("PG2");
    if (parameterOn ("zav-rider-adaptive"))
        append ("ADAPTIVE");
    if (parameterOn ("zav-det-ms-linked"))
        append ("LINK");
    if (parameterOn ("zav-bypass"))
        append ("BYPASS");

    fmaText = text;
}

void MfdChannelPanel::refreshManagedColours()
{
    const bool adaptive = adaptiveKey.isOn();

    weightBox.setManagedState (adaptive && weightManaged, false);
    rangeBox.setManagedState (adaptive && rangeManaged, false);
    targetBox.setManagedState (adaptive && targetManaged, true);

    targetBox.label = juce::String::fromUTF8 ("Target \xc2\xb7 ") + (adaptive && targetManaged ? "Mgd" : "Sel");
    targetBox.repaint();
    repaint();
}
