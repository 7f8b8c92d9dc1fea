#include "FactoryPresets.h"

#include <cctype>

namespace zav::orvane
{
// Values were chosen by rendering the demo mix and test material through each preset and
// reading loudness, true peak, crest factor and gain reduction (README lists the figures' method).
const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> presets {
        { "Gentle Glue",
          "A dB or two of slow compression that holds a mix together; peaks left alone.",
          {
              { "zav-rider-range", 1.0f },
              { "zav-comp-threshold-db", -20.0f },
              { "zav-comp-ratio", 1.5f },
              { "zav-comp-attack-ms", 30.0f },
              { "zav-comp-release-slow-ms", 400.0f },
              { "zav-comp-soft-knee-db", 10.0f },
              { "zav-comp-motion", 0.45f },
              { "zav-comp-tube-dna", 0.2f },
              { "zav-comp-iron", 0.15f },
              { "zav-dyn-output-db", 1.5f },
              { "zav-lim-ceiling-db", -1.0f },
          } },
        { "Loud Modern Master",
          "Dense and loud for club and radio: firm compression and the limiter driven hard.",
          {
              { "zav-eq-enabled", 1.0f },
              { "zav-eq-hpf-hz", 25.0f },
              { "zav-eq-hf-gain-db", 1.0f },
              { "zav-eq-hf-freq-hz", 12000.0f },
              { "zav-comp-architecture", 2.0f },
              { "zav-comp-threshold-db", -22.0f },
              { "zav-comp-ratio", 3.0f },
              { "zav-comp-attack-ms", 12.0f },
              { "zav-comp-release-slow-ms", 180.0f },
              { "zav-rider-target-db", -12.0f },
              { "zav-rider-weight-db", -30.0f },
              { "zav-rider-range", 3.0f },
              { "zav-lim-input-db", 12.0f },
              { "zav-lim-ceiling-db", -1.0f },
              { "zav-lim-release-ms", 80.0f },
          } },
        { "Streaming Master -14 LUFS",
          "Rides a typical mix toward -14 LUFS, then moderate glue and limiting under -1 dBTP.",
          {
              { "zav-rider-target-db", -14.0f },
              { "zav-rider-weight-db", -30.0f },
              { "zav-rider-range", 3.0f },
              { "zav-comp-threshold-db", -20.0f },
              { "zav-comp-ratio", 2.0f },
              { "zav-comp-attack-ms", 15.0f },
              { "zav-lim-input-db", 3.5f },
              { "zav-lim-ceiling-db", -1.0f },
          } },
        { "Acoustic and Classical",
          "Keeps the dynamics (a 12 dB swing stays above 10.5 dB): barely any compression, a rider held to "
          "0.5 dB and a transparent safety limiter.",
          {
              { "zav-rider-speed", 0.2f },
              { "zav-rider-range", 0.5f },
              { "zav-comp-architecture", 0.0f },
              { "zav-comp-threshold-db", -20.0f },
              { "zav-comp-ratio", 1.3f },
              { "zav-comp-attack-ms", 40.0f },
              { "zav-comp-release-slow-ms", 800.0f },
              { "zav-comp-soft-knee-db", 12.0f },
              { "zav-dyn-output-db", 1.5f },
              { "zav-lim-ceiling-db", -1.0f },
              { "zav-lim-release-ms", 300.0f },
              { "zav-lim-auto-makeup-amount", 0.3f },
              { "zav-lim-lookahead-ms", 5.0f },
          } },
        { "Bass-Heavy Mix",
          "For a big low end: sub-bass filtered, and a compressor that hears the bass less than the rest.",
          {
              { "zav-eq-enabled", 1.0f },
              { "zav-eq-hpf-hz", 28.0f },
              { "zav-eq-lf-gain-db", -1.5f },
              { "zav-eq-lf-freq-hz", 120.0f },
              { "zav-det-sc-hpf-hz", 160.0f },
              { "zav-comp-threshold-db", -20.0f },
              { "zav-comp-ratio", 2.0f },
              { "zav-comp-attack-ms", 20.0f },
              { "zav-dyn-output-db", 1.5f },
              { "zav-lim-ceiling-db", -1.0f },
              { "zav-lim-detector-low-hz", 160.0f },
              { "zav-lim-detector-low-sens", 0.3f },
          } },
        { "Wide Mix, Mono-Safe",
          "For wide stereo mixes: Phase Guard tames anti-phase energy that would cancel in mono; a linked "
          "limiter keeps the image.",
          {
              { "zav-eq-enabled", 1.0f },
              { "zav-eq-hpf-hz", 30.0f },
              { "zav-det-ms-mode", 1.0f },
              { "zav-comp-threshold-db", -20.0f },
              { "zav-dyn-output-db", 2.0f },
              { "zav-phaseguard-enabled", 1.0f },
              { "zav-lim-ceiling-db", -1.0f },
              { "zav-lim-link-adaptive", 0.0f },
          } },
        { "True-Peak Limiting Only",
          "Transparent true-peak safety at -1 dBTP: every limiter stage acts only at the ceiling; no "
          "compression, colour or make-up. The level rider cannot be switched off and still moves the level "
          "by up to 0.5 dB.",
          {
              // The rider cannot be switched off: at its least it weighs a tenth of the level error
              // and moves at most 0.5 dB, slowly.
              { "zav-rider-target-db", -14.0f },
              { "zav-rider-speed", 0.0f },
              { "zav-rider-weight-db", -1.0f },
              { "zav-rider-range", 0.5f },
              { "zav-rider-attack-ms", 300.0f },
              { "zav-rider-release-delay-ms", 500.0f },
              { "zav-rider-release-fast-ms", 500.0f },
              { "zav-rider-average-ms", 1500.0f },
              { "zav-rider-release-slow-ms", 3000.0f },
              { "zav-det-sc-hpf-hz", 20.0f },
              { "zav-comp-architecture", 0.0f },
              { "zav-comp-ratio", 1.0f },
              { "zav-comp-auto-makeup", 0.0f },
              { "zav-dyn-auto-makeup", 0.0f },
              { "zav-phaseguard-enabled", 0.0f },
              // Every stage at the ceiling; the lookahead stage sees a peak coming in time to meet
              // it, and holds it across a low note's half cycle so a steady tone gets a steady gain.
              { "zav-lim-ceiling-db", -1.0f },
              { "zav-lim-stage1-offset-db", 0.0f },
              { "zav-lim-stage2-offset-db", 0.0f },
              { "zav-lim-knee-db", 0.0f },
              { "zav-lim-stage1-attack-ms", 3.0f },
              { "zav-lim-lookahead-ms", 5.0f },
              { "zav-lim-detector-hold-ms", 10.0f },
              { "zav-lim-release-ms", 200.0f },
              { "zav-lim-freq-weighted", 0.0f },
              { "zav-lim-link-adaptive", 0.0f },
              { "zav-lim-auto-makeup-enabled", 0.0f },
          } },
        { "Vintage Tube Colour",
          "Tube colour: preamp drive, tube and iron harmonics and a slow, breathing compressor.",
          {
              { "zav-preamp-enabled", 1.0f },
              { "zav-preamp-drive-db", 6.0f },
              { "zav-preamp-output-db", -3.0f },
              { "zav-preamp-mix", 0.5f },
              { "zav-eq-enabled", 1.0f },
              { "zav-eq-lf-gain-db", 0.8f },
              { "zav-eq-lf-freq-hz", 100.0f },
              { "zav-eq-hf-gain-db", -0.8f },
              { "zav-eq-hf-freq-hz", 12000.0f },
              { "zav-comp-architecture", 2.0f },
              { "zav-comp-motion", 0.75f },
              { "zav-comp-tube-dna", 0.8f },
              { "zav-comp-iron", 0.6f },
              { "zav-comp-threshold-db", -20.0f },
              { "zav-comp-ratio", 2.5f },
              { "zav-comp-attack-ms", 20.0f },
              { "zav-comp-tone", 2.0f },
              { "zav-dyn-output-db", 1.5f },
              { "zav-lim-ceiling-db", -1.0f },
          } },
    };
    return presets;
}

std::string presetSlug (std::string_view name)
{
    std::string slug;
    bool pendingHyphen = false;
    for (const char c : name)
    {
        const auto u = static_cast<unsigned char> (c);
        if (std::isalnum (u) != 0)
        {
            if (pendingHyphen && ! slug.empty())
                slug += '-';
            pendingHyphen = false;
            slug += static_cast<char> (std::tolower (u));
        }
        else
        {
            pendingHyphen = true;
        }
    }
    return slug;
}

const FactoryPreset* findFactoryPreset (std::string_view nameOrSlug)
{
    const auto wanted = presetSlug (nameOrSlug);
    if (wanted.empty())
        return nullptr;
    for (const auto& preset : factoryPresets())
        if (presetSlug (preset.name) == wanted)
            return &preset;
    return nullptr;
}
} // namespace zav::orvane
