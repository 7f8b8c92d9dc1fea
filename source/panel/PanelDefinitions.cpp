#include "panel/PanelDefinitions.h"

namespace
{
struct Row
{
    const char* paramId;
    const char* label;
    juce::uint32 colour;
    double displayScale;
    int decimals;
    double stepSize;
    const char* tooltip;
};

const Row preampRows[] = {
    { "zav-preamp-drive-db", "Sens", 0xff8fd8ff, 1.0, 1, 0.5,
      "Drives the preamp saturation stage harder for more warmth and harmonics, before the Fine output trim." },
    { "zav-preamp-output-db", "Fine", 0xff3bf58e, 1.0, 1, 0.5,
      "Output trim after the preamp stage, to compensate for any level change caused by Sens." },
    { "zav-preamp-mix", "Mix", 0xffff4fd8, 100.0, 1, 0.005,
      "Blends the saturated preamp signal with the clean input -- lower values keep more of the original tone." },
};

const Row eqGainRows[] = {
    { "zav-eq-hpf-hz", "HPF", 0xffffb648, 1.0, 1, 0.5,
      "High-pass filter that removes unwanted low-end below this frequency before the EQ bands." },
    { "zav-eq-lf-gain-db", "LF", 0xff8fd8ff, 1.0, 1, 0.5, "Boosts or cuts the low shelf band." },
    { "zav-eq-mid-gain-db", "Pres", 0xff3bf58e, 1.0, 1, 0.5, "Boosts or cuts the midrange presence band." },
    { "zav-eq-hf-gain-db", "Treb", 0xffeef6fb, 1.0, 1, 0.5, "Boosts or cuts the high shelf band." },
    { "zav-eq-drive-db", "Drv", 0xffff4fd8, 1.0, 1, 0.5,
      "Adds harmonic saturation to the EQ stage for extra character." },
};

const Row eqFrequencyRows[] = {
    { "zav-eq-lf-freq-hz", "LF Hz", 0xff8fd8ff, 1.0, 1, 0.5, "Sets the corner frequency of the low shelf band." },
    { "zav-eq-mid-freq-hz", "Prs Hz", 0xff3bf58e, 1.0, 1, 0.5,
      "Sets the center frequency of the midrange presence band." },
    { "zav-eq-hf-freq-hz", "Trb Hz", 0xffeef6fb, 1.0, 1, 0.5, "Sets the corner frequency of the high shelf band." },
    { "zav-eq-mid-q", "Q", 0xffff4fd8, 1.0, 2, 0.5,
      "Sets the bandwidth of the midrange band -- higher values make a narrower, more surgical cut or boost." },
};

const Row compMainRows[] = {
    { "zav-comp-threshold-db", "Thr", 0xffffb648, 1.0, 1, 0.5,
      "The level above which the compressor starts reducing gain." },
    { "zav-comp-ratio", "Rat", 0xff8fd8ff, 1.0, 1, 0.5,
      "How strongly the signal is compressed once it crosses the threshold -- higher ratios mean more gain "
      "reduction." },
    { "zav-comp-attack-ms", "Atk", 0xffeef6fb, 1.0, 1, 0.5,
      "How quickly the compressor reacts once the signal crosses the threshold." },
    { "zav-comp-soft-knee-db", "Kne", 0xff3bf58e, 1.0, 1, 0.5,
      "Softens the transition into compression around the threshold, for a more gradual, less audible onset." },
    { "zav-comp-parallel-mix", "Mix", 0xffff4fd8, 100.0, 1, 0.005,
      "Blends the compressed signal with the dry input (parallel compression) for punch without losing dynamics." },
};

const Row compReleaseRows[] = {
    { "zav-comp-release-delay-ms", "Dly", 0xffffb648, 1.0, 1, 0.5,
      "Holds the gain reduction briefly before release begins, to avoid pumping on short transients." },
    { "zav-comp-release-fast-ms", "Fast", 0xff8fd8ff, 1.0, 1, 0.5,
      "The fast stage of the release -- how quickly gain recovers immediately after a peak." },
    { "zav-comp-average-ms", "Avg", 0xff3bf58e, 1.0, 1, 0.5,
      "The medium-speed stage of the release, blended between Fast and Slow for a natural-sounding recovery." },
    { "zav-comp-release-slow-ms", "Slow", 0xffeef6fb, 1.0, 1, 0.5,
      "The slow stage of the release -- how gain continues to recover over longer, sustained material." },
    { "zav-det-sc-hpf-hz", "SC HPF", 0xffff4fd8, 1.0, 1, 0.5,
      "High-pass filters the compressor's detector only (not the audio itself), so low-end content below this "
      "frequency no longer triggers gain reduction." },
};

const Row compCharacterRows[] = {
    { "zav-comp-architecture", "Mode", 0xffffb648, 1.0, 0, 1.0,
      "Switches between the compressor's different circuit architectures, each with its own character." },
    { "zav-comp-motion", "Motion", 0xff8fd8ff, 100.0, 1, 0.005,
      "Adds subtle, program-dependent movement to the compressor's response for a less static, more alive feel." },
    { "zav-comp-tube-dna", "Tube", 0xff3bf58e, 100.0, 1, 0.005,
      "Amount of tube-style harmonic coloration added to the compressed signal." },
    { "zav-tube-thd-mix", "THD", 0xffeef6fb, 100.0, 1, 0.005,
      "Blends in additional harmonic distortion for extra warmth and density." },
    { "zav-comp-iron", "Iron", 0xffff4fd8, 100.0, 1, 0.005,
      "Amount of transformer-style (\"iron\") coloration added to the signal." },
};

const Row limiterMainRows[] = {
    { "zav-lim-input-db", "In", 0xff8fd8ff, 1.0, 1, 0.5,
      "Adds extra gain into the limiter's detection, driving it harder against the Ceiling." },
    { "zav-lim-comp-link-amount", "GR Lnk", 0xffeef6fb, 100.0, 1, 0.005,
      "Links the mastering compressor's current gain reduction into the limiter's Input Drive -- automatic, "
      "program-dependent gain compensation instead of a fixed makeup amount. 0% = off (default, unchanged behavior)." },
    { "zav-lim-ceiling-db", "Ceil", 0xffffb648, 1.0, 2, 0.5, "The maximum output peak level." },
    { "zav-lim-hard-ceiling-db", "HardCl", 0xffff4fd8, 1.0, 2, 0.5,
      "The final brick-wall limit, always active. It can never be set looser than Ceiling -- the plugin always applies "
      "whichever of the two is stricter." },
};

const Row limiterTimingRows[] = {
    { "zav-lim-stage1-attack-ms", "Atk", 0xffeef6fb, 1.0, 2, 0.5,
      "How quickly the limiter's first stage reacts to incoming peaks." },
    { "zav-lim-release-ms", "Rel", 0xff8fd8ff, 1.0, 1, 0.5,
      "How quickly the limiter's gain reduction recovers after catching a peak." },
    { "zav-lim-knee-db", "Kne", 0xff3bf58e, 1.0, 1, 0.5,
      "Softens the transition into limiting around the ceiling, for a more transparent catch." },
    { "zav-lim-lookahead-ms", "Look", 0xffff4fd8, 1.0, 1, 0.5,
      "Looks a short time ahead so incoming peaks are caught before they arrive, smoothing the limiter's response on "
      "transients. Higher is more transparent but adds a little latency (automatically compensated for by your "
      "host)." },
};

template <size_t n> std::vector<LcdDef> toDefs (const Row (&rows)[n])
{
    std::vector<LcdDef> defs;
    defs.reserve (n);
    for (const auto& r : rows)
    {
        LcdDef d;
        d.paramId = r.paramId;
        d.label = juce::String::fromUTF8 (r.label);
        d.colour = juce::Colour (r.colour);
        d.displayScale = r.displayScale;
        d.decimals = r.decimals;
        d.stepSize = r.stepSize;
        d.tooltip = juce::String::fromUTF8 (r.tooltip);
        defs.push_back (std::move (d));
    }
    return defs;
}

constexpr int subPageCounts[3] = { 2, 3, 2 }; // EQ, compressor, limiter

} // namespace

namespace panel
{
const char* const pageLabels[numPages] = { "Classic", "Pre", "EQ", "Cmp\xc2\xb7Vari", "Limiter", "Meter" };

int subPageCountFor (int page)
{
    if (page >= eqPage && page <= limiterPage)
        return subPageCounts[page - eqPage];
    return 1;
}

std::vector<LcdDef> lcdDefsFor (int page, int subPage)
{
    switch (page)
    {
        case preampPage:
            return toDefs (preampRows);
        case eqPage:
            return subPage == 0 ? toDefs (eqGainRows) : toDefs (eqFrequencyRows);
        case compPage:
            if (subPage == 0)
                return toDefs (compMainRows);
            return subPage == 1 ? toDefs (compReleaseRows) : toDefs (compCharacterRows);
        case limiterPage:
            return subPage == 0 ? toDefs (limiterMainRows) : toDefs (limiterTimingRows);
        default:
            return {};
    }
}

std::vector<std::pair<juce::String, juce::String>> extraToggleDefsFor (int page)
{
    switch (page)
    {
        case preampPage:
            return { { "zav-preamp-enabled", "Preamp" } };
        case eqPage:
            return { { "zav-eq-enabled", "EQ" } };
        case compPage:
            return { { "zav-comp-expander", "Expander" } };
        case limiterPage:
            return { { "zav-lim-true-peak", "True Peak" } };
        default:
            return {};
    }
}

juce::String moduleKeyTooltip (const juce::String& paramId)
{
    if (paramId == "zav-preamp-enabled")
        return "Turns the entire Preamp module on or off.";
    if (paramId == "zav-eq-enabled")
        return "Turns the entire EQ module on or off.";
    if (paramId == "zav-comp-expander")
        return "Turns the downward expander on or off.";
    if (paramId == "zav-lim-true-peak")
        return "Accounts for inter-sample peaks -- important for streaming and lossy codecs, which can "
               "otherwise still clip even when sample peaks look safe.";
    return {};
}
} // namespace panel
